/*
 * Keeps one blocking QIBASE connection on a thread of its own and turns its results into
 * FirebirdOutcome values. A caller makes a worker with start() and hands it jobs with post(); a
 * job can call perform(), which leads to attach, detach, a statement or a page step. Statements
 * outside a page get their own transaction, while those inside share the page's transaction and
 * its cache of prepared queries, which must be emptied before that transaction or the connection
 * ends. A process-wide count of live workers lets waitForAll() see when the last one is gone.
 */
#include "store/firebird/firebird_worker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <atomic>

namespace corvane {

namespace {

// Atomic because a worker is counted in on the thread that calls start() and counted out on its
// own thread, where it is deleted.
std::atomic<int> g_live{0};
std::atomic<quint64> g_serial{0};

QString errorText(const QSqlError &error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Error desconocido de Firebird.") : text;
}

const QString kLateText = QStringLiteral("La sentencia terminó después de su límite; se deshizo.");
const QString kCommitRetaining = QStringLiteral("COMMIT RETAIN");

} // namespace

FirebirdWorker::FirebirdWorker(const QString &connectionName)
    : m_connectionName(connectionName) {
    ++g_live;
}

FirebirdWorker::~FirebirdWorker() {
    detach();
    --g_live;
}

FirebirdWorker *FirebirdWorker::start() {
    // Qt keeps database connections in one table for the whole process, keyed by name, so two
    // workers must not share a name.
    const QString name = QStringLiteral("corvane_firebird_%1").arg(++g_serial);
    auto *thread = new QThread;
    thread->setObjectName(name);
    auto *worker = new FirebirdWorker(name);
    worker->moveToThread(thread);
    // Connected before the thread starts. The worker is deleted in its own thread as that thread
    // ends, which is where its connection must be closed; the QThread object is deleted by the
    // event loop of the thread that called start().
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return worker;
}

void FirebirdWorker::post(Job job) {
    // Queued even when called from the worker's own thread, so a job does not start inside another
    // one.
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)]() { job(*this); }, Qt::QueuedConnection);
}

void FirebirdWorker::retire() {
    post([](FirebirdWorker &w) {
        // Detach first, while the event loop still runs on the thread that opened the connection;
        // quit() then leads to finished and the deletions wired in start().
        w.detach();
        w.thread()->quit();
    });
}

int FirebirdWorker::liveCount() {
    return g_live.load();
}

bool FirebirdWorker::waitForAll(std::chrono::milliseconds limit) {
    QDeadlineTimer deadline(limit);
    while (g_live.load() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // Let the finished threads' deferred deletions run.
    QCoreApplication::processEvents();
    return g_live.load() == 0;
}

FirebirdOutcome FirebirdWorker::perform(const FirebirdRequest &request, const KeepCheck &keep) {
    switch (request.kind) {
    case FirebirdRequest::Kind::attach:
        return attach(request.attach);
    case FirebirdRequest::Kind::detach: {
        detach();
        FirebirdOutcome ok;
        ok.ok = true;
        return ok;
    }
    case FirebirdRequest::Kind::statement:
        return run(request.statement, keep);
    case FirebirdRequest::Kind::beginPage:
        return beginPage();
    case FirebirdRequest::Kind::checkpoint:
        return checkpoint();
    case FirebirdRequest::Kind::endPage:
        return endPage();
    }
    return FirebirdOutcome::failure(QStringLiteral("Petición desconocida."));
}

FirebirdOutcome FirebirdWorker::attach(const FirebirdAttachParams &params) {
    // Attaching again drops the earlier connection, and with it an open page, so the name is free
    // for the new one.
    detach();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    if (!m_db.isValid()) {
        const QString text = errorText(m_db.lastError());
        // The member handle must be let go before removeDatabase(), which expects no QSqlDatabase
        // to be left using the name. It is done here because detach() returns early on an invalid
        // handle.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return FirebirdOutcome::failure(QStringLiteral("Controlador QIBASE no disponible: %1").arg(text));
    }
    m_db.setHostName(params.host);
    // -1 is Qt's own mark for "no port set", which leaves the choice to the driver.
    m_db.setPort(params.port.value_or(-1));
    m_db.setDatabaseName(params.path);
    m_db.setUserName(params.user);
    m_db.setPassword(params.password);
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    const bool opened = m_db.open();
    // The password is not needed once the attach is done (or failed).
    m_db.setPassword(QString());
    if (!opened) {
        const QString text = errorText(m_db.lastError());
        detach();
        return FirebirdOutcome::failure(text);
    }
    FirebirdOutcome ok;
    ok.ok = true;
    return ok;
}

void FirebirdWorker::detach() {
    if (!m_db.isValid())
        return;
    // Prepared queries belong to the connection, so the page is rolled back and its queries freed
    // before the close.
    if (m_page)
        abortPage();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool FirebirdWorker::isAttached() const {
    return m_db.isValid() && m_db.isOpen();
}

FirebirdOutcome FirebirdWorker::runInTransaction(const FirebirdStatement &statement) {
    // The query lives in this function alone, so it is destroyed before run() commits or rolls
    // back.
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(statement.sql))
        return FirebirdOutcome::failure(errorText(query.lastError()));
    return execute(query, statement);
}

FirebirdOutcome FirebirdWorker::run(const FirebirdStatement &statement, const KeepCheck &keep) {
    if (!isAttached())
        return FirebirdOutcome::failure(QStringLiteral("No hay conexión activa a Firebird."));
    if (m_page) {
        FirebirdOutcome out = runInPage(statement);
        // The check is made after a statement that succeeded; a failed one skips it and leaves the
        // page open with its earlier work.
        if (out.ok && keep && !keep()) {
            // Given up by its awaiter: nothing after the last checkpoint may be committed late.
            abortPage();
            return FirebirdOutcome::failure(kLateText);
        }
        return out;
    }
    if (!m_db.transaction())
        return FirebirdOutcome::failure(errorText(m_db.lastError()));
    FirebirdOutcome out = runInTransaction(statement);
    if (out.ok && keep && !keep())
        out = FirebirdOutcome::failure(kLateText);
    if (out.ok) {
        if (!m_db.commit()) {
            // Read before the rollback, which may replace the connection's last error.
            const QString text = errorText(m_db.lastError());
            m_db.rollback();
            return FirebirdOutcome::failure(text);
        }
        return out;
    }
    m_db.rollback();
    return out;
}

FirebirdOutcome FirebirdWorker::runInPage(const FirebirdStatement &statement) {
    // operator[] inserts an empty pointer for new SQL, so a failed prepare has to take the entry
    // out again.
    std::shared_ptr<QSqlQuery> &cached = m_prepared[statement.sql];
    if (!cached) {
        auto query = std::make_shared<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(statement.sql)) {
            m_prepared.remove(statement.sql);
            return FirebirdOutcome::failure(errorText(query->lastError()));
        }
        cached = std::move(query);
    }
    const std::shared_ptr<QSqlQuery> query = cached; // the reference dies with a removal
    FirebirdOutcome out = execute(*query, statement);
    if (!out.ok)
        m_prepared.remove(statement.sql); // prepared afresh next time
    else
        query->finish();
    return out;
}

FirebirdOutcome FirebirdWorker::beginPage() {
    if (!isAttached())
        return FirebirdOutcome::failure(QStringLiteral("No hay conexión activa a Firebird."));
    if (!m_page) {
        if (!m_db.transaction())
            return FirebirdOutcome::failure(errorText(m_db.lastError()));
        m_page = true;
    }
    FirebirdOutcome ok;
    ok.ok = true;
    return ok;
}

FirebirdOutcome FirebirdWorker::checkpoint() {
    if (!m_page) {
        FirebirdOutcome ok;
        ok.ok = true;
        return ok;
    }
    // Goes through runInPage() so that COMMIT RETAIN is prepared once as well. When it fails, the
    // work since the last checkpoint is rolled back and the page is closed, so later statements
    // commit one by one until beginPage() is called again.
    FirebirdOutcome out = runInPage(FirebirdStatement{kCommitRetaining, {}, FirebirdStatementKind::ddl});
    if (!out.ok)
        abortPage();
    return out;
}

FirebirdOutcome FirebirdWorker::endPage() {
    FirebirdOutcome out;
    out.ok = true;
    if (!m_page)
        return out;
    m_page = false;
    m_prepared.clear(); // freed inside the transaction that prepared them
    if (!m_db.commit()) {
        out = FirebirdOutcome::failure(errorText(m_db.lastError()));
        m_db.rollback();
    }
    return out;
}

void FirebirdWorker::abortPage() {
    m_page = false;
    m_prepared.clear();
    m_db.rollback();
}

FirebirdOutcome FirebirdWorker::execute(QSqlQuery &query, const FirebirdStatement &statement) {
    FirebirdOutcome out;
    {
        for (qsizetype i = 0; i < statement.params.size(); ++i)
            query.bindValue(int(i), statement.params.at(i));
        if (!query.exec())
            return FirebirdOutcome::failure(errorText(query.lastError()));
        out.ok = true;
        switch (statement.kind) {
        case FirebirdStatementKind::select: {
            QStringList names;
            bool first = true;
            while (query.next()) {
                if (first) {
                    // Names are read once, from the first row, and shared by the rest; an empty
                    // result yields no rows and so no names.
                    const QSqlRecord record = query.record();
                    for (int i = 0; i < record.count(); ++i)
                        names << record.fieldName(i);
                    first = false;
                }
                FirebirdRow row;
                row.names = names;
                row.values.reserve(names.size());
                // isNull() is asked because a driver may give a null as a typed QVariant, while a
                // row promises an invalid one.
                for (int i = 0; i < names.size(); ++i)
                    row.values << (query.isNull(i) ? QVariant() : query.value(i));
                out.rows << std::move(row);
            }
            // A row that fails while it is fetched ends next() like the last row would: tell
            // the two apart, or a failed read would pass for "no rows".
            if (query.lastError().type() != QSqlError::NoError)
                return FirebirdOutcome::failure(errorText(query.lastError()));
            out.affected = out.rows.size();
            break;
        }
        case FirebirdStatementKind::returning: {
            // The driver hands the output of a RETURNING statement as one row that it would
            // repeat for ever: read it once.
            if (query.next()) {
                FirebirdRow row;
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i) {
                    row.names << record.fieldName(i);
                    row.values << (query.isNull(i) ? QVariant() : query.value(i));
                }
                // The first column is the count whatever its name: RETURNING 1 gives affected 1,
                // while no row leaves it at 0.
                out.affected = row.values.isEmpty() ? 0 : firebirdAsInt(row.values.first());
                out.rows << std::move(row);
            }
            if (query.lastError().type() != QSqlError::NoError)
                return FirebirdOutcome::failure(errorText(query.lastError()));
            break;
        }
        case FirebirdStatementKind::write:
            out.affected = query.numRowsAffected();
            break;
        case FirebirdStatementKind::ddl:
            break;
        }
    }
    return out;
}

} // namespace corvane
