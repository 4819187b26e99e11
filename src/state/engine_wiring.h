#pragma once

#include <QCoro/QCoroTask>

namespace corvane {

class CorvaneErpBd;
class FirebirdBD;

// The one place where the application state reaches the article and sales engines: handing
// them the stores, starting their periodic passes and letting go of them at the end. Tests
// replace it with a recorder.
class EngineWiring {
public:
    virtual ~EngineWiring() = default;

    // Both engines take both store handles (sales first, then articles).
    virtual void handStores(FirebirdBD *firebird, CorvaneErpBd *sqlite);
    virtual void startSalesPeriodic();
    // Without the activation flag: the user's choice (autoSyncArticulos) is not written.
    virtual void startArticlesPeriodic();
    // Before the stores close: stops the sales timer, cancels a running article pass and
    // clears both engines' store handles.
    virtual QCoro::Task<void> release();
};

} // namespace corvane
