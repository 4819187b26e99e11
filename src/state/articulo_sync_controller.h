#pragma once

#include "core/constants/enums.h"
#include "state/async_value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane {

class AppStores;
class EngineWiring;
class SnackbarService;

// The manual article pass of the article page: its status (false idle, true running, none
// while a stop is requested) and its outcome (none, then success or cancelled, or an error
// whose text the window shows). The window shows the outcome, sets the status back to idle and
// resets the controller.
class ArticuloSyncController : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kStopDelay{300};
    static inline const QString kStopping = QStringLiteral("Cancelando sincronización de articulos...");
    static inline const QString kNoEngine = QStringLiteral("Base de datos no inicializada");
    static inline const QString kUnknownFailure = QStringLiteral("Error desconocido");

    ArticuloSyncController(EngineWiring &engines, AppStores &stores, SnackbarService &messages,
                           QObject *parent = nullptr);

    std::optional<bool> status() const { return m_status; }
    void setStatus(std::optional<bool> status);

    // None until a pass has ended, then its outcome; loading while a pass runs; an error when
    // the pass failed or could not run (never reported as success).
    AsyncValue<std::optional<SyncOutcome>> &outcome() { return m_outcome; }

    // Runs one forced article pass with the stores of the context (joining a pass already
    // running) and publishes its outcome: cancelled when the pass was cancelled or a stop was
    // requested meanwhile, success when it completed, else an error with the pass's text. Sets
    // the status to running and leaves it so. Never throws.
    QCoro::Task<void> sync();
    // The outcome back to none.
    void reset();
    // The article page's stop: status none, then after 300 ms the danger message
    // "Cancelando sincronización de articulos..." and the cancel of the running pass (awaited).
    QCoro::Task<void> stop();

signals:
    void statusChanged();

private:
    EngineWiring &m_engines;
    AppStores &m_stores;
    SnackbarService &m_messages;
    std::optional<bool> m_status = false;
    AsyncValue<std::optional<SyncOutcome>> m_outcome;
};

} // namespace corvane
