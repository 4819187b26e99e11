#pragma once

#include "store/sqlite/sqlite_options.h"

#include <QFuture>
#include <QPromise>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class SqlSession;
struct DeferredOutput;

// What one job of the worker gives back to the awaiting side.
template <typename V> struct JobOutcome {
    std::optional<V> value;
    std::exception_ptr error;
    std::vector<DeferredOutput> output;
};

// The background thread of one database object. It owns the object's connection (made
// and used on that thread only) and runs the object's jobs one at a time, in the order
// they were submitted; the event loop that submits them is never blocked.
class SqliteWorker {
public:
    explicit SqliteWorker(SqliteOptions options);
    // Runs what is queued, closes the connection and ends the thread.
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker &) = delete;
    SqliteWorker &operator=(const SqliteWorker &) = delete;

    // Queues `job`; the connection is opened (and the schema checked) before the first
    // job runs (unless `openFirst` is false). The future finishes when the job has run.
    template <typename V, typename Fn> QFuture<JobOutcome<V>> submit(Fn fn, bool openFirst = true);

    // Runs what is queued, closes the connection and ends the thread (blocking, brief).
    void stop();
    bool isStopped() const { return m_stopped; }
    const SqliteOptions &options() const { return m_options; }

private:
    void post(std::function<void(SqlSession &)> job);
    static std::vector<DeferredOutput> takeOutputOf(SqlSession &session);
    static void openSession(SqlSession &session);
    static std::exception_ptr closedError();

    SqliteOptions m_options;
    QString m_connectionName;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread; jobs are queued calls on it
    std::unique_ptr<SqlSession> m_session;
    bool m_stopped = false;
};

template <typename V, typename Fn> QFuture<JobOutcome<V>> SqliteWorker::submit(Fn fn, bool openFirst) {
    auto promise = std::make_shared<QPromise<JobOutcome<V>>>();
    QFuture<JobOutcome<V>> future = promise->future();
    promise->start();
    if (m_stopped) {
        JobOutcome<V> outcome;
        outcome.error = closedError();
        promise->addResult(std::move(outcome));
        promise->finish();
        return future;
    }
    post([promise, openFirst, fn = std::move(fn)](SqlSession &session) mutable {
        JobOutcome<V> outcome;
        try {
            if (openFirst)
                openSession(session);
            outcome.value.emplace(fn(session));
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.output = takeOutputOf(session);
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return future;
}

} // namespace corvane
