/*
 * Gives the Firebird store one log title, one key per kind of failure, and a write() helper that
 * passes an entry to the AppLogger singleton under that title. The strings are inline constants,
 * so every source file that includes the header shares one definition of each.
 */
#pragma once

#include "core/log/app_logger.h"

#include <QString>

namespace corvane::firebird_log {

// Every entry of the Firebird store carries this title and a key per operation.
inline const QString title = QStringLiteral("FirebirdService");

// Failures of the connection and of the schema migration, as opposed to those of a single table
// operation.
inline const QString connectionError = QStringLiteral("FIREBIRD_CONNECTION_ERROR");
inline const QString noConnection = QStringLiteral("FIREBIRD_NO_CONNECTION");
inline const QString disconnectionError = QStringLiteral("FIREBIRD_DISCONNECTION_ERROR");
inline const QString migrationError = QStringLiteral("FIREBIRD_MIGRATION_ERROR");

// Catalogue keys. Articles, prices and stock have separate keys for reading, saving and updating;
// labels and categories have one for saving only.
inline const QString getArticuloError = QStringLiteral("FIREBIRD_GET_ARTICULO_ERROR");
inline const QString saveArticuloError = QStringLiteral("FIREBIRD_SAVE_ARTICULO_ERROR");
inline const QString updateArticuloError = QStringLiteral("FIREBIRD_UPDATE_ARTICULO_ERROR");
inline const QString getPrecioError = QStringLiteral("FIREBIRD_GET_PRECIO_ERROR");
inline const QString savePrecioError = QStringLiteral("FIREBIRD_SAVE_PRECIO_ERROR");
inline const QString updatePrecioError = QStringLiteral("FIREBIRD_UPDATE_PRECIO_ERROR");
inline const QString getExistenciaError = QStringLiteral("FIREBIRD_GET_EXISTENCIA_ERROR");
inline const QString saveExistenciaError = QStringLiteral("FIREBIRD_SAVE_EXISTENCIA_ERROR");
inline const QString updateExistenciaError = QStringLiteral("FIREBIRD_UPDATE_EXISTENCIA_ERROR");
inline const QString saveEtiquetaError = QStringLiteral("FIREBIRD_SAVE_ETIQUETA_ERROR");
inline const QString saveCategoriaError = QStringLiteral("FIREBIRD_SAVE_CATEGORIA_ERROR");

// Settings and company keys. There is none for reading companies, because getEmpresas() throws its
// error instead of logging it.
inline const QString getConfigError = QStringLiteral("FIREBIRD_GET_CONFIG_ERROR");
inline const QString saveConfigError = QStringLiteral("FIREBIRD_SAVE_CONFIG_ERROR");
inline const QString updateConfigError = QStringLiteral("FIREBIRD_UPDATE_CONFIG_ERROR");
inline const QString deleteConfigError = QStringLiteral("FIREBIRD_DELETE_CONFIG_ERROR");
inline const QString saveEmpresaError = QStringLiteral("FIREBIRD_SAVE_EMPRESA_ERROR");
inline const QString updateEmpresaError = QStringLiteral("FIREBIRD_UPDATE_EMPRESA_ERROR");

// Sales keys: a single sale, a list and a count each have their own read key.
inline const QString getVentaError = QStringLiteral("FIREBIRD_GET_VENTA_ERROR");
inline const QString getVentasError = QStringLiteral("FIREBIRD_GET_VENTAS_ERROR");
inline const QString getVentasCountError = QStringLiteral("FIREBIRD_GET_VENTAS_COUNT_ERROR");
inline const QString saveVentaError = QStringLiteral("FIREBIRD_SAVE_VENTA_ERROR");
inline const QString updateVentaError = QStringLiteral("FIREBIRD_UPDATE_VENTA_ERROR");
inline const QString saveDocFoliosError = QStringLiteral("FIREBIRD_SAVE_DOCFOLIOS_ERROR");
inline const QString getFolioErpError = QStringLiteral("FIREBIRD_GET_FOLIO_ERP_ERROR");

// The article and stock entries of a catalogue sync go to the engine's own log title.
inline const QString syncTitle = QStringLiteral("DesktopSyncService");

// The title is fixed, so an entry meant for syncTitle cannot go through here. The message is
// passed on unchanged, so secrets have to be removed from it before the call.
inline void write(LogLevel level, const QString &message, const QString &key) {
    AppLogger::instance().log(level, message, title, key);
}

} // namespace corvane::firebird_log
