#pragma once

#include "store/sqlite/sqlite_options.h"

#include <QThread>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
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

// The awaiting side of one job: awaiting it queues the job on the worker, which hands the
// outcome back with one queued call to the awaiting thread's event loop, where the awaiting
// coroutine resumes. A worker already stopped gives its outcome at once.
template <typename V> class JobAwaiter {
public:
    struct Call {
        JobOutcome<V> outcome;
        std::coroutine_handle<> waiting;
    };
    using Start = std::function<void(std::shared_ptr<Call>)>;

    JobAwaiter(std::shared_ptr<Call> call, Start start)
        : m_call(std::move(call))
        , m_start(std::move(start)) {}

    bool await_ready() const noexcept { return !m_start; }
    void await_suspend(std::coroutine_handle<> waiting) {
        m_call->waiting = waiting;
        m_start(m_call);
    }
    JobOutcome<V> await_resume() { return std::move(m_call->outcome); }

private:
    std::shared_ptr<Call> m_call;
    Start m_start; // none: the outcome is there already
};

// The background thread of one database object. It owns the object's connection (made
// and used on that thread only) and runs the object's jobs one at a time, in the order
// they were submitted; the event loop that submits them is never blocked. The thread runs
// no event loop of its own: it takes the jobs from a queue.
class SqliteWorker {
public:
    explicit SqliteWorker(SqliteOptions options);
    // Runs what is queued, closes the connection and ends the thread.
    ~SqliteWorker();
    SqliteWorker(const SqliteWorker &) = delete;
    SqliteWorker &operator=(const SqliteWorker &) = delete;

    // Queues `job` once awaited; the connection is opened (and the schema checked) before the
    // first job runs (unless `openFirst` is false). The await ends when the job has run.
    template <typename V, typename Fn> JobAwaiter<V> submit(Fn fn, bool openFirst = true);

    // Runs what is queued, closes the connection and ends the thread (blocking, brief).
    void stop();
    bool isStopped() const { return m_stopped; }
    const SqliteOptions &options() const { return m_options; }

private:
    void post(std::function<void(SqlSession &)> job);
    // Runs `resume` on the current thread's event loop, from any thread. The object to queue
    // it on is found on the current (awaiting) thread.
    using Resume = std::function<void()>;
    static std::function<void(Resume)> resumerOfCurrentThread();
    static std::vector<DeferredOutput> takeOutputOf(SqlSession &session);
    static void openSession(SqlSession &session);
    static std::exception_ptr closedError();

    SqliteOptions m_options;
    QString m_connectionName;
    // On the worker thread: runs the queued jobs until told to end, then closes the connection.
    void runJobs();

    std::unique_ptr<QThread> m_thread; // started with the first job
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(SqlSession &)>> m_jobs; // guarded by m_mutex
    bool m_ending = false;                                // guarded by m_mutex
    std::unique_ptr<SqlSession> m_session;                // used on the worker thread only
    bool m_stopped = false;
};

template <typename V, typename Fn> JobAwaiter<V> SqliteWorker::submit(Fn fn, bool openFirst) {
    using Call = typename JobAwaiter<V>::Call;
    auto call = std::make_shared<Call>();
    if (m_stopped) {
        call->outcome.error = closedError();
        return JobAwaiter<V>(std::move(call), {});
    }
    auto start = [this, openFirst, fn = std::move(fn)](std::shared_ptr<Call> started) mutable {
        std::function<void(Resume)> resumer = resumerOfCurrentThread();
        post([started = std::move(started), openFirst, fn = std::move(fn),
              resumer = std::move(resumer)](SqlSession &session) mutable {
            try {
                if (openFirst)
                    openSession(session);
                started->outcome.value.emplace(fn(session));
            } catch (...) {
                started->outcome.error = std::current_exception();
            }
            started->outcome.output = takeOutputOf(session);
            resumer([started] { started->waiting.resume(); });
        });
    };
    return JobAwaiter<V>(std::move(call), std::move(start));
}

} // namespace corvane
