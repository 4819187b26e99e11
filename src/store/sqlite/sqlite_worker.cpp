#include "store/sqlite/sqlite_worker.h"

#include "store/sqlite/sql_session.h"
#include "store/sqlite/sqlite_error.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QMetaObject>

namespace corvane {

namespace {
QString nextConnectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("corvane_sqlite_") + QString::number(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

SqliteWorker::SqliteWorker(SqliteOptions options)
    : m_options(std::move(options))
    , m_connectionName(nextConnectionName()) {
    m_thread.setObjectName(QStringLiteral("SQLite ") + m_connectionName);
}

SqliteWorker::~SqliteWorker() {
    stop();
}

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
    if (!m_context) {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, job = std::move(job)] {
            if (!m_session)
                m_session = std::make_unique<SqlSession>(m_options, m_connectionName);
            job(*m_session);
        },
        Qt::QueuedConnection);
}

void SqliteWorker::stop() {
    if (m_stopped)
        return;
    m_stopped = true;
    if (!m_context)
        return;
    // Queued after every job already submitted, so those run first.
    const bool queued = QCoreApplication::instance() && QMetaObject::invokeMethod(
                                                            m_context,
                                                            [this] {
                                                                m_session.reset();
                                                                QThread::currentThread()->quit();
                                                            },
                                                            Qt::QueuedConnection);
    if (!queued) {
        // No application object any more (an object outliving it): nothing can be queued;
        // end the thread and close the connection from here.
        m_thread.quit();
        m_thread.wait();
        m_session.reset();
    }
    m_thread.wait();
    delete m_context;
    m_context = nullptr;
}

} // namespace corvane
