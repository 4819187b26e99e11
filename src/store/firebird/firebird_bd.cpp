#include "store/firebird/firebird_bd.h"

#include "store/firebird/firebird_call.h"
#include "store/firebird/firebird_log.h"
#include "store/firebird/firebird_worker.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

const QString kProbeSql = QStringLiteral("SELECT 1 AS ok FROM RDB$DATABASE");

QString limitText(std::chrono::milliseconds limit) {
    const qint64 ms = limit.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

QString timeLimitText(std::chrono::milliseconds limit) {
    return QStringLiteral("Tiempo de espera agotado: el servidor Firebird no respondió en %1.").arg(limitText(limit));
}

QString statementLimitText(std::chrono::milliseconds limit) {
    return QStringLiteral("La sentencia de Firebird no terminó en %1 (servidor sin respuesta o registro bloqueado por "
                          "otra conexión); se deshizo y la conexión se descartó.")
        .arg(limitText(limit));
}

const QString kAbandonedText =
    QStringLiteral("La conexión con Firebird dejó de responder y se descartó; vuelve a conectar.");
const QString kClosedText = QStringLiteral("La base de datos Firebird se cerró antes de responder.");

// The probe answers 1, "1" or true.
bool isProbeAnswer(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString() == QLatin1String("1");
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() == 1.0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return value.toLongLong() == 1;
    default:
        return false;
    }
}

QVariant probeValue(const FirebirdRow &row) {
    for (const QString &name : {QStringLiteral("OK"), QStringLiteral("ok")}) {
        const QVariant v = row.value(name);
        if (v.isValid() && !v.isNull())
            return v;
    }
    return row.values.isEmpty() ? QVariant() : row.values.first();
}

} // namespace

FirebirdBD::FirebirdBD()
    : m_relay(std::make_shared<FirebirdRelay>()) {}

FirebirdBD::~FirebirdBD() {
    close();
}

void FirebirdBD::close() {
    // Requests still awaited fail now, while the store is whole, instead of leaving their
    // awaiters (and whatever locks they hold) waiting for ever. What they ask of the store
    // meanwhile fails at once.
    if (m_closing)
        return;
    m_closing = true;
    m_attached = false;
    for (const auto &weak : std::exchange(m_pending, {})) {
        if (auto call = weak.lock(); call && !call->isComplete()) {
            call->cancelIfQueued();
            call->complete(FirebirdOutcome::failure(kClosedText));
        }
    }
    // Nothing is delivered to this store any more; the worker detaches on its own thread
    // once it is free, so the event loop never waits for it.
    m_relay->close();
    if (FirebirdWorker *old = std::exchange(m_worker, nullptr))
        old->retire();
}

FirebirdWorker *FirebirdBD::worker() {
    if (!m_worker) {
        m_worker = FirebirdWorker::start();
        ++m_generation;
    }
    return m_worker;
}

QString FirebirdBD::redact(const QString &text) const {
    QString out = text;
    for (const QString &secret : m_secrets)
        out.replace(secret, QStringLiteral("***"));
    return out;
}

void FirebirdBD::addSecret(const QString &secret) {
    // Very short texts would blank out ordinary words of the messages.
    if (secret.size() < 3 || m_secrets.contains(secret))
        return;
    m_secrets << secret;
    // Longest first, so that a secret containing another is replaced whole.
    std::sort(m_secrets.begin(), m_secrets.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

void FirebirdBD::logFailure(LogLevel level, const QString &prefix, const QString &error, const QString &key) const {
    firebird_log::write(level, prefix + redact(error), key);
}

QCoro::Task<bool> FirebirdBD::writeRow(FirebirdStatement statement, LogLevel level, QString prefix, QString key) {
    const FirebirdOutcome out = co_await execute(std::move(statement));
    if (!out.ok) {
        logFailure(level, prefix, out.error, key);
        co_return false;
    }
    co_return out.affected > 0;
}

QCoro::Task<bool> FirebirdBD::rowExists(FirebirdStatement statement) {
    const FirebirdOutcome out = co_await execute(std::move(statement));
    if (!out.ok)
        throw FirebirdError(out.error);
    co_return !out.rows.isEmpty();
}

std::shared_ptr<FirebirdCall> FirebirdBD::dispatch(FirebirdRequest request,
                                                   std::optional<std::chrono::milliseconds> limit,
                                                   const QString &timeoutText) {
    auto call = std::make_shared<FirebirdCall>();
    if (m_closing) {
        call->cancelIfQueued();
        call->complete(FirebirdOutcome::failure(kClosedText));
        return call;
    }
    FirebirdWorker *target = worker();
    if (m_pending.size() > 64)
        std::erase_if(m_pending, [](const std::weak_ptr<FirebirdCall> &w) { return w.expired(); });
    m_pending.push_back(call);

    std::shared_ptr<FirebirdRelay> relay = m_relay;
    target->post([call, relay, request = std::move(request)](FirebirdWorker &w) {
        if (!call->begin())
            return; // cancelled while queued
        // A call given up by its awaiter is rolled back, never committed late.
        FirebirdOutcome outcome = w.perform(request, [&call] { return !call->abandoned(); });
        call->markFinished();
        relay->post([call, outcome = std::move(outcome)]() mutable { call->complete(std::move(outcome)); });
    });

    if (limit) {
        std::weak_ptr<FirebirdCall> weak = call;
        const quint64 generation = m_generation;
        const std::chrono::milliseconds bound = *limit;
        const QString text = timeoutText.isEmpty() ? timeLimitText(bound) : timeoutText;
        QTimer::singleShot(bound, m_relay->context(), [this, weak, generation, text]() {
            if (auto c = weak.lock())
                onTimeLimit(c, generation, text);
        });
    }
    return call;
}

QCoro::Task<FirebirdOutcome> FirebirdBD::submit(FirebirdRequest request, std::optional<std::chrono::milliseconds> limit,
                                                QString timeoutText) {
    std::shared_ptr<FirebirdCall> call = dispatch(std::move(request), limit, timeoutText);
    FirebirdOutcome outcome = co_await FirebirdCall::Awaiter{call.get()};
    if (!outcome.ok)
        outcome.error = redact(outcome.error);
    co_return outcome;
}

void FirebirdBD::onTimeLimit(const std::shared_ptr<FirebirdCall> &call, quint64 generation, const QString &text) {
    if (call->isComplete())
        return;
    if (call->cancelIfQueued()) {
        // The worker is busy with another request: this one gives up, the worker stays.
        call->complete(FirebirdOutcome::failure(text));
        return;
    }
    if (call->phase() == FirebirdCall::running) {
        // The worker is stuck in this very request: leave it behind, and have it roll the
        // request back should it ever finish.
        call->abandon();
        if (generation == m_generation && m_worker)
            abandonWorker();
        call->complete(FirebirdOutcome::failure(text));
    }
    // Finished: the outcome is already on its way.
}

void FirebirdBD::abandonWorker() {
    FirebirdWorker *old = std::exchange(m_worker, nullptr);
    m_attached = false;
    m_page = false; // the worker rolls back what it held
    m_trusted = false;
    auto pending = std::exchange(m_pending, {});
    if (old)
        old->retire();
    // Requests queued behind the stuck one would wait for ever: fail them on a later turn of
    // the event loop (never inline, the store is in the middle of something).
    for (const auto &weak : pending) {
        auto call = weak.lock();
        if (call && call->cancelIfQueued())
            m_relay->post([call]() { call->complete(FirebirdOutcome::failure(kAbandonedText)); });
    }
}

QCoro::Task<FirebirdOutcome> FirebirdBD::execute(FirebirdStatement statement) {
    if (m_beforeStatement)
        m_beforeStatement();
    FirebirdRequest request = FirebirdRequest::run(std::move(statement));
    const std::chrono::milliseconds limit = m_limits.statement;
    FirebirdOutcome outcome = co_await submit(std::move(request), limit, statementLimitText(limit));
    if (!outcome.ok)
        m_trusted = false; // the next operation probes the connection again
    co_return outcome;
}

QCoro::Task<FirebirdOutcome> FirebirdBD::pageRequest(FirebirdRequest request) {
    const std::chrono::milliseconds limit = m_limits.statement;
    FirebirdOutcome outcome = co_await submit(std::move(request), limit, statementLimitText(limit));
    co_return outcome;
}

QCoro::Task<bool> FirebirdBD::beginPage() {
    if (!m_attached || m_page)
        co_return false;
    const FirebirdOutcome open = co_await pageRequest(FirebirdRequest::of(FirebirdRequest::Kind::beginPage));
    // The answer of the server is the probe of the page's first operation.
    m_page = open.ok && m_attached;
    m_trusted = m_page;
    co_return m_page;
}

QCoro::Task<bool> FirebirdBD::checkpointPage() {
    if (!m_page)
        co_return true;
    const FirebirdOutcome out = co_await pageRequest(FirebirdRequest::of(FirebirdRequest::Kind::checkpoint));
    const bool durable = out.ok;
    if (!durable) {
        logFailure(LogLevel::error, QStringLiteral("Error al guardar artículo: "), out.error,
                   firebird_log::saveArticuloError);
        // The worker rolled the page back and left it: what follows runs statement by statement.
        m_page = false;
        m_trusted = false;
    }
    co_return durable;
}

QCoro::Task<bool> FirebirdBD::endPage() {
    if (!m_page)
        co_return true;
    m_page = false;
    m_trusted = false;
    const FirebirdOutcome committed = co_await pageRequest(FirebirdRequest::of(FirebirdRequest::Kind::endPage));
    co_return committed.ok;
}

QCoro::Task<bool> FirebirdBD::connectAndVerify(QString path, QString host, QString password, std::optional<int> port,
                                               QString user) {
    if (path.isEmpty()) {
        firebird_log::write(LogLevel::warning, QStringLiteral("La ruta de la base de datos no puede estar vacía."),
                            firebird_log::connectionError);
        co_return false;
    }
    addSecret(password);

    // The handle being replaced is detached first, so that reconnecting leaves one attachment.
    co_await dispose();

    FirebirdRequest request = FirebirdRequest::attachTo(FirebirdAttachParams{host, port, path, user, password});
    const FirebirdOutcome attached = co_await submit(std::move(request), m_limits.attach);
    if (!attached.ok) {
        logFailure(LogLevel::info, QStringLiteral("Error al conectar a Firebird: "), attached.error,
                   firebird_log::connectionError);
        co_return false;
    }
    m_attached = true;

    const bool alive = co_await ping(m_limits.verify);
    if (!alive) {
        co_await dispose();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> FirebirdBD::ping(std::optional<std::chrono::milliseconds> timeout) {
    if (!m_attached)
        co_return false;
    FirebirdRequest request = FirebirdRequest::run(FirebirdStatement{kProbeSql, {}, FirebirdStatementKind::select});
    const std::chrono::milliseconds limit = timeout.value_or(m_limits.probe);
    const FirebirdOutcome outcome = co_await submit(std::move(request), limit);
    if (!outcome.ok || outcome.rows.isEmpty())
        co_return false;
    co_return isProbeAnswer(probeValue(outcome.rows.first()));
}

QCoro::Task<bool> FirebirdBD::ensureConnected() {
    if (m_page && m_trusted && m_attached)
        co_return true;
    const bool alive = co_await ping();
    if (!alive) {
        firebird_log::write(LogLevel::info, QStringLiteral("No hay conexión activa a Firebird."),
                            firebird_log::noConnection);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> FirebirdBD::dispose() {
    if (!m_attached)
        co_return;
    m_attached = false;
    m_page = false; // the detach rolls back what was not yet durable
    m_trusted = false;
    FirebirdRequest request = FirebirdRequest::detachNow();
    const FirebirdOutcome outcome = co_await submit(std::move(request), m_limits.detach);
    if (!outcome.ok)
        firebird_log::write(LogLevel::info, QStringLiteral("Error al desconectar de Firebird."),
                            firebird_log::disconnectionError);
}

} // namespace corvane
