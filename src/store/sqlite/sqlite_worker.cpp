/*
 * Runs database jobs one at a time on a background thread and resumes the awaiting coroutine on
 * its own thread. Awaiting a submitted job calls post, which queues it and starts the thread if
 * there is none; runJobs takes it off the queue and runs it. The queue and the ending flag are
 * shared under the mutex, and stop lets the queue drain before it joins the thread.
 */
#include "store/sqlite/sqlite_worker.h"

#include "store/sqlite/sql_session.h"
#include "store/sqlite/sqlite_error.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace corvane {

namespace {
QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("corvane_sqlite_") + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

SqliteWorker::SqliteWorker(SqliteOptions options)
    : m_options(std::move(options))
    , m_connectionName(nextConnectionName()) {}

SqliteWorker::~SqliteWorker() {
    stop();
}

// submit is a template in the header, where SqlSession is just declared, so its calls on the
// session go through functions defined here, where the type is complete.
void SqliteWorker::openSession(SqlSession &session) {
    session.open();
}

std::vector<DeferredOutput> SqliteWorker::takeOutputOf(SqlSession &session) {
    return session.takeOutput();
}

std::exception_ptr SqliteWorker::closedError() {
    return std::make_exception_ptr(
        SqliteError(SqliteErrorKind::other, QStringLiteral("La base de datos local ya está cerrada.")));
}

void SqliteWorker::post(std::function<void(SqlSession &)> job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    // The job is already queued at this point, so a new thread finds it at once even though the
    // notify above had nobody to wake.
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { runJobs(); }));
        m_thread->setObjectName(QStringLiteral("SQLite ") + m_connectionName);
        m_thread->start();
    }
}

void SqliteWorker::runJobs() {
    for (;;) {
        std::function<void(SqlSession &)> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
            if (m_jobs.empty())
                break; // ending, and everything queued has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Created on the worker thread because Qt ties a connection to the thread that made it.
        // Opening is left to the job, so a failure to open reaches the awaiting caller as that
        // job's error.
        if (!m_session)
            m_session = std::make_unique<SqlSession>(m_options, m_connectionName);
        job(*m_session);
    }
    m_session.reset();
}

std::function<void(SqliteWorker::Resume)> SqliteWorker::resumerOfCurrentThread() {
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread()) {
        // The program's own thread: the application object takes the queued call.
        QPointer<QCoreApplication> target(app);
        return [target](Resume resume) {
            QMetaObject::invokeMethod(target.data(), std::move(resume), Qt::QueuedConnection);
        };
    }
    // Another thread with an event loop: an object of its own for this one call.
    QObject *target = new QObject;
    return [target](Resume resume) {
        QMetaObject::invokeMethod(
            target,
            [target, resume = std::move(resume)] {
                // This just schedules the deletion, so the target outlives the call below, which
                // runs the coroutine on to its next suspension or its end.
                target->deleteLater();
                resume();
            },
            Qt::QueuedConnection);
    };
}

void SqliteWorker::stop() {
    if (m_stopped)
        return;
    // Set before the queue drains, so submit answers later calls with closedError and a second
    // stop, such as the destructor's, returns at once.
    m_stopped = true;
    if (!m_thread)
        return;
    // The jobs already submitted run first.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread->wait();
    m_thread.reset();
}

} // namespace corvane
