#pragma once

#include "store/firebird/firebird_sql.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

// Where and as whom to attach.
struct FirebirdAttachParams {
    QString host; // empty: embedded access to a local file
    std::optional<int> port;
    QString path;
    QString user;
    QString password;
};

// One request to a worker: attach, detach or run a statement.
struct FirebirdRequest {
    enum class Kind { attach, detach, statement };
    Kind kind = Kind::statement;
    FirebirdAttachParams attach;
    FirebirdStatement statement;

    static FirebirdRequest attachTo(FirebirdAttachParams params) {
        return FirebirdRequest{Kind::attach, std::move(params), {}};
    }
    static FirebirdRequest detachNow() { return FirebirdRequest{Kind::detach, {}, {}}; }
    static FirebirdRequest run(FirebirdStatement statement) {
        return FirebirdRequest{Kind::statement, {}, std::move(statement)};
    }
};

// The thread that owns one Firebird connection. The QIBASE driver blocks in every call, so
// each store keeps its connection here and posts requests to it; the requests run one at a
// time, in the order posted. A worker that stops answering is retired by its store: it
// finishes what it is doing, detaches, ends its thread and deletes itself, while the store
// goes on with a fresh worker.
class FirebirdWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(FirebirdWorker &)>;

    // A new worker on a new running thread.
    static FirebirdWorker *start();

    // From the owning thread: queue a job (runs on the worker thread).
    void post(Job job);
    // From the owning thread: after the jobs already queued, detach, end the thread and
    // delete the worker. Nothing may be posted afterwards.
    void retire();

    // Workers alive in the process (started and not yet deleted).
    static int liveCount();
    // Pumps the calling thread's events until every worker has ended or the time is up;
    // true when none is left. For shutdown and tests.
    static bool waitForAll(std::chrono::milliseconds limit);

    // On the worker thread only.
    // `keep` is asked before a statement's transaction is committed: false rolls it back.
    using KeepCheck = std::function<bool()>;
    FirebirdOutcome perform(const FirebirdRequest &request, const KeepCheck &keep = {});
    FirebirdOutcome attach(const FirebirdAttachParams &params);
    void detach();
    bool isAttached() const;
    // Runs the statement in a transaction of its own: committed when it succeeded and `keep`
    // (when given) still says so, rolled back otherwise.
    FirebirdOutcome run(const FirebirdStatement &statement, const KeepCheck &keep = {});

private:
    FirebirdOutcome runInTransaction(const FirebirdStatement &statement);
    explicit FirebirdWorker(const QString &connectionName);
    ~FirebirdWorker() override;

    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace corvane
