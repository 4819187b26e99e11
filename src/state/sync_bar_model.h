#pragma once

#include "core/settings/configuracion.h"
#include "state/async_value_base.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace corvane {

// What a log button of the synchronisation bar opens: the live log viewer with a title, an
// optional tag filter and, for the service, the file to follow (else today's program log).
struct LogViewRequest {
    QString title;
    QString tagFilter;
    QString filePath;
    bool operator==(const LogViewRequest &) const = default;
};

// One button of the bar as the screen draws it.
struct SyncBarButton {
    enum class Icon { start, stop, log, unavailable };
    enum class Action { none, toggleArticles, toggleSales, toggleService, openLog };

    QString label; // empty: icon only
    QString tooltip;
    Icon icon = Icon::log;
    bool enabled = true;
    bool busy = false; // the loading state: drawn with a spinner, takes no press
    QString busyText;
    Action action = Action::none;
    std::optional<LogViewRequest> log{};
    bool operator==(const SyncBarButton &) const = default;
};

// A toggle and its log button.
struct SyncBarGroup {
    SyncBarButton toggle;
    SyncBarButton log;
    bool operator==(const SyncBarGroup &) const = default;
};

// The state behind the bar, as plain values.
struct SyncBarInputs {
    struct Async {
        AsyncValueBase::Status status = AsyncValueBase::Status::loading;
        QString error;
    };
    Async erp;                      // the ERP service
    QList<Configuracion> erpRows;   // the rows the ERP service was built from
    Async rows;                     // the settings rows of the active store
    QList<Configuracion> rowsValue; // their value
    bool useSyncService = false;    // service mode
    Async service;                  // the external service's state (service mode)
    bool serviceRunning = false;
    bool narrow = false;         // the page is narrower than 768
    bool serviceBusy = false;    // a start or stop of the service is under way
    bool articlesSaving = false; // the article toggle's row is being saved
    bool salesSaving = false;
};

// What the bar shows: a spinner, a line of text (loading or an error) or the groups of controls.
struct SyncBarView {
    enum class Kind { spinner, erpFailed, message, failure, controls };
    Kind kind = Kind::spinner;
    QString text;             // the line of `erpFailed`, `message` and `failure`
    bool textSpinner = false; // `message` only: a small spinner before the text
    QList<SyncBarGroup> groups;
    bool operator==(const SyncBarView &) const = default;
};

// The synchronisation bar's rules: which controls it shows in each operating mode, their
// labels, tooltips, icons and whether they are enabled.
class SyncBarModel {
public:
    static inline const QString kTitle = QStringLiteral("Notificaciones de procesos o tareas");
    static inline const QString kErpFailed = QStringLiteral("Conexion fallida con Velnor API: ");
    static inline const QString kRowsLoading = QStringLiteral("Cargando configuración de sincronización...");
    static inline const QString kRowsFailed = QStringLiteral("Error al cargar configuración de sincronización:\n");
    static inline const QString kServiceLoading = QStringLiteral("Obteniendo estado del servicio de sincronización...");
    static inline const QString kServiceFailed =
        QStringLiteral("Error al obtener estado del servicio de sincronización:\n");
    static inline const QString kNeedsErp = QStringLiteral("Se requiere la configuración de tu ERP Velnor");

    static SyncBarView build(const SyncBarInputs &in);

    // The first row of that name, or none.
    static std::optional<Configuracion> firstRow(const QList<Configuracion> &rows, const QString &nombre);
    // The file the external service writes today: <services folder>/logs/logSincronizadorCorvaneERP<yyyyMMdd>.log.
    static QString serviceLogPath();
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::LogViewRequest)
