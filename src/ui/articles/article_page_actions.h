#pragma once

#include "core/settings/configuracion.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class AppContext;

// The actions of the article page's header that concern the whole list: the manual pass and
// its stop, the periodic article passes and what the information dialog says.
class ArticlePageActions : public QObject {
    Q_OBJECT

public:
    static inline const QString kArticleRow = QStringLiteral("SYNC_ARTICULOS");
    static inline const QString kSyncing = QStringLiteral("Sincronizando articulos...");
    static inline const QString kPeriodicStarted = QStringLiteral("Sincronización automática iniciada (cada %1 min)");
    static inline const QString kPeriodicStopped = QStringLiteral("Sincronización automática detenida");

    explicit ArticlePageActions(AppContext &context, QObject *parent = nullptr);

    // Info message, then the controller's pass (not awaited: its outcome is the window's).
    void syncNow();
    // The controller's stop: status none, the danger message, the cancel of the pass.
    QCoro::Task<void> syncStop();
    // Arms the periodic passes (one runs at once), flips the article row and saves it.
    QCoro::Task<void> startPeriodicSync(std::optional<Configuracion> row);
    // Stops the periodic passes, flips the article row and saves it.
    QCoro::Task<void> stopSync(std::optional<Configuracion> row);

    // The article row flipped: a missing row becomes "S", "S" becomes "N", anything else "S".
    static Configuracion toggled(std::optional<Configuracion> row);

private:
    AppContext &m_context;
};

} // namespace corvane
