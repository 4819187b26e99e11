#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

class ArticuloSyncController;
class SnackbarService;

// Turns the end of a manual article pass into the user's message. A pass that completed or
// was cancelled is reported 2 s after it ended ("Sincronización de articulos completada" or
// "... cancelada"); then the status goes back to idle, the article list is reloaded and the
// controller emptied. A failed pass is reported at once as an alert with its text, never as
// completed, and the status and the controller are reset after it, so the page can start
// another pass. Lives as long as the shell that owns it.
class ArticleSyncReporter : public QObject {
    Q_OBJECT

public:
    static inline const QString kCompleted = QStringLiteral("Sincronización de articulos completada");
    static inline const QString kCancelled = QStringLiteral("Sincronización de articulos cancelada");
    static inline const QString kFailed = QStringLiteral("Error en sincronización: ");
    static constexpr int kWaitMs = 2000;

    ArticleSyncReporter(ArticuloSyncController &controller, SnackbarService &messages, QObject *parent = nullptr);

    // Reloads the article list of the current flow (set by the article page's owner).
    void setReloadArticles(std::function<void()> reload) { m_reload = std::move(reload); }

private:
    void outcomeChanged();

    ArticuloSyncController &m_controller;
    SnackbarService &m_messages;
    std::function<void()> m_reload;
};

} // namespace corvane
