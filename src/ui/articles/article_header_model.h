#pragma once

#include "core/settings/configuracion.h"
#include "state/sync_menu.h"
#include "ui/kit/outline_icons.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// What the article page's header holds for the current state: the settings rows, ERP access,
// the manual pass's status and the operating mode.
struct ArticleHeaderInputs {
    enum class Rows { loading, failed, ready };
    Rows rows = Rows::ready;
    QList<Configuracion> configuraciones = {};
    bool erpAccess = true;
    bool syncParcial = false;
    std::optional<bool> status = false; // none while a stop is pending
    bool refreshing = false;
    bool showFilters = false;
    bool useSyncService = false;
    bool exporting = false; // a spreadsheet export runs
};

// One circular button of the header.
struct ArticleHeaderButton {
    QString tag;
    QString toolTip;
    OutlineIcon icon = OutlineIcon::sync;
    bool enabled = true;
    bool selected = false;
    bool spinner = false; // a spinner in place of the icon
    bool operator==(const ArticleHeaderButton &) const = default;
};

// The header's action row, left to right, and the synchronisation menu's entries.
struct ArticleHeaderView {
    enum class Body { progress, configError, noAccess, actions };
    using MenuEntry = SyncMenuEntry;
    Body body = Body::actions;
    bool selectArticles = false;
    QList<ArticleHeaderButton> buttons;
    QList<MenuEntry> menu; // empty: no menu button
    std::optional<Configuracion> articleRow;

    static inline const QString kNoAccess =
        QStringLiteral("Se requiere acceso a Velnor para utilizar estas funciones.");
    static inline const QString kConfigError = QStringLiteral("Error al cargar configuración necesaria");
    static inline const QString kSelectArticles = QStringLiteral("Seleccionar Artículos");

    static ArticleHeaderView build(const ArticleHeaderInputs &in);
    static QString menuText(MenuEntry entry) { return syncMenuText(entry); }
};

} // namespace corvane
