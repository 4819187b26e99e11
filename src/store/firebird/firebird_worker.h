#pragma once

#include "store/firebird/firebird_sql.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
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

// One request to a worker: attach, detach, run a statement, or open, make durable and close
// a page transaction (see FirebirdWorker).
struct FirebirdRequest {
    enum class Kind { attach, detach, statement, beginPage, checkpoint, endPage };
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
    static FirebirdRequest of(Kind kind) { return FirebirdRequest{kind, {}, {}}; }
};

// The thread that owns one Firebird connection. The QIBASE driver blocks in every call, so
// each store keeps its connection here and posts requests to it; the requests run one at a
// time, in the order posted. A worker that stops answering is retired by its store: it
// finishes what it is doing, detaches, ends its thread and deletes itself, while the store
// goes on with a fresh worker.
//
// A page transaction serves a run of many small statements (a page of the catalogue): while
// it is open every statement runs inside it, each SQL text is prepared once and executed again
// with new values, and a checkpoint makes what ran so far durable (COMMIT RETAIN: the
// transaction and its prepared statements stay). A statement that fails leaves no trace (the
// server undoes that statement alone) and the page goes on. Ending the page commits the rest;
// detaching rolls back whatever came after the last checkpoint.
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
    // (when given) still says so, rolled back otherwise. Inside a page it runs in the page's
    // transaction instead; `keep` false there rolls the page back to its last checkpoint.
    FirebirdOutcome run(const FirebirdStatement &statement, const KeepCheck &keep = {});
    // The page transaction (see the class comment); each answers ok or the driver's text.
    FirebirdOutcome beginPage();
    FirebirdOutcome checkpoint();
    FirebirdOutcome endPage();
    bool inPage() const { return m_page; }

private:
    FirebirdOutcome runInTransaction(const FirebirdStatement &statement);
    FirebirdOutcome runInPage(const FirebirdStatement &statement);
    // Binds the statement's values to the prepared query, runs it and collects its outcome.
    static FirebirdOutcome execute(QSqlQuery &query, const FirebirdStatement &statement);
    // Frees the page's statements and rolls its transaction back.
    void abortPage();
    explicit FirebirdWorker(const QString &connectionName);
    ~FirebirdWorker() override;

    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_page = false;
    // The page's prepared statements by SQL text; valid while its transaction lives.
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
};

} // namespace corvane
