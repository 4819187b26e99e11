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

std::atomic<int> g_live{0};
std::atomic<quint64> g_serial{0};

QString errorText(const QSqlError &error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Error desconocido de Firebird.") : text;
}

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
    const QString name = QStringLiteral("corvane_firebird_%1").arg(++g_serial);
    auto *thread = new QThread;
    thread->setObjectName(name);
    auto *worker = new FirebirdWorker(name);
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return worker;
}

void FirebirdWorker::post(Job job) {
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)]() { job(*this); }, Qt::QueuedConnection);
}

void FirebirdWorker::retire() {
    post([](FirebirdWorker &w) {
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
    }
    return FirebirdOutcome::failure(QStringLiteral("Petición desconocida."));
}

FirebirdOutcome FirebirdWorker::attach(const FirebirdAttachParams &params) {
    detach();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
    if (!m_db.isValid()) {
        const QString text = errorText(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        return FirebirdOutcome::failure(QStringLiteral("Controlador QIBASE no disponible: %1").arg(text));
    }
    m_db.setHostName(params.host);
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
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool FirebirdWorker::isAttached() const {
    return m_db.isValid() && m_db.isOpen();
}

FirebirdOutcome FirebirdWorker::run(const FirebirdStatement &statement, const KeepCheck &keep) {
    if (!isAttached())
        return FirebirdOutcome::failure(QStringLiteral("No hay conexión activa a Firebird."));
    if (!m_db.transaction())
        return FirebirdOutcome::failure(errorText(m_db.lastError()));
    FirebirdOutcome out = runInTransaction(statement);
    if (out.ok && keep && !keep())
        out = FirebirdOutcome::failure(QStringLiteral("La sentencia terminó después de su límite; se deshizo."));
    if (out.ok) {
        if (!m_db.commit()) {
            const QString text = errorText(m_db.lastError());
            m_db.rollback();
            return FirebirdOutcome::failure(text);
        }
        return out;
    }
    m_db.rollback();
    return out;
}

FirebirdOutcome FirebirdWorker::runInTransaction(const FirebirdStatement &statement) {
    FirebirdOutcome out;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        if (!query.prepare(statement.sql))
            return FirebirdOutcome::failure(errorText(query.lastError()));
        for (const QVariant &param : statement.params)
            query.addBindValue(param);
        if (!query.exec())
            return FirebirdOutcome::failure(errorText(query.lastError()));
        out.ok = true;
        switch (statement.kind) {
        case FirebirdStatementKind::select: {
            QStringList names;
            bool first = true;
            while (query.next()) {
                if (first) {
                    const QSqlRecord record = query.record();
                    for (int i = 0; i < record.count(); ++i)
                        names << record.fieldName(i);
                    first = false;
                }
                FirebirdRow row;
                row.names = names;
                row.values.reserve(names.size());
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
