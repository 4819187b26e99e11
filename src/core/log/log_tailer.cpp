#include "core/log/log_tailer.h"

#include "core/log/app_logger.h"

#include <QFileInfo>
#include <QPointer>

#include <stdexcept>
#include <utility>

namespace corvane {

namespace {

constexpr qint64 readChunkBytes = 1024 * 1024;

[[noreturn]] void fail(const QString &text) {
    throw std::runtime_error(text.toStdString());
}

} // namespace

LogTailer::LogTailer(FileProvider provider, QObject *parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_decoder(QStringConverter::Utf8) {}

LogTailer::~LogTailer() {
    m_disposed = true;
    closeFile();
}

void LogTailer::setPollInterval(int ms) {
    m_pollIntervalMs = ms;
    if (m_timer)
        m_timer->setInterval(ms);
}

void LogTailer::start(MissingFile whenMissing) {
    if (m_disposed)
        fail(QStringLiteral("El seguidor de log ya se cerró"));
    QPointer<LogTailer> self(this);
    if (openFileIfNeeded(whenMissing == MissingFile::fail) == OpenResult::opened)
        prime(); // publishes: a listener may close or delete the follower
    if (!self || m_disposed)
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &LogTailer::pollNow);
    }
    if (!m_timer->isActive())
        m_timer->start(m_pollIntervalMs);
}

void LogTailer::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_timer)
        m_timer->stop();
    closeFile();
    emit closed();
}

void LogTailer::pollNow() {
    // Each poll runs to its end before the next one (reads are synchronous steps of the event
    // loop); a listener that polls again from inside a publication is ignored.
    if (m_disposed || m_polling)
        return;
    m_polling = true;
    QPointer<LogTailer> self(this);
    try {
        switch (openFileIfNeeded(false)) {
        case OpenResult::opened:
            prime();
            break;
        case OpenResult::missing:
            break;
        case OpenResult::unchanged: {
            if (!m_file)
                break;
            const QFileInfo info(m_openPath);
            if (!info.exists()) {
                // The followed file was removed: forget it and wait for one to appear.
                const QString gone = m_openPath;
                closeFile();
                resetReading();
                publish();
                if (self)
                    appLog().error(QStringLiteral("Error leyendo el archivo de log"),
                                   QStringLiteral("El archivo de log ya no existe: %1").arg(gone));
                break;
            }
            const qint64 pathSize = info.size();
            const qint64 handleSize = m_file->size();
            if (pathSize < m_offset || pathSize > handleSize) {
                // Shorter than what was read (truncated or replaced), or the path now names
                // another, longer file: start again from that file's tail.
                openFile(m_openPath);
                prime();
            } else if (handleSize > m_offset) {
                readNewBytes(handleSize);
            }
            break;
        }
        }
    } catch (const std::exception &e) {
        if (self)
            appLog().error(QStringLiteral("Error leyendo el archivo de log"), QString::fromUtf8(e.what()));
    }
    if (self)
        m_polling = false;
}

LogTailer::OpenResult LogTailer::openFileIfNeeded(bool missingIsError) {
    const QString path = m_provider();
    if (m_file && path == m_openPath)
        return OpenResult::unchanged;
    if (!QFileInfo::exists(path)) {
        if (missingIsError)
            fail(QStringLiteral("No existe el archivo de log %1").arg(path));
        return OpenResult::missing; // keep following the current file, if any, until it exists
    }
    openFile(path);
    return OpenResult::opened;
}

void LogTailer::openFile(QString path) { // a copy: the caller may pass m_openPath, cleared below
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("No se pudo abrir el archivo de log %1 (%2)").arg(path, file->errorString()));
    closeFile();
    m_file = std::move(file);
    m_openPath = path;
    resetReading(); // another file: nothing read from it yet
}

void LogTailer::closeFile() {
    if (m_file)
        m_file->close();
    m_file.reset();
    m_openPath.clear();
}

void LogTailer::resetReading() {
    m_offset = 0;
    m_carry.clear();
    m_decoder.resetState();
    m_lines.clear();
    m_added.clear();
    m_startedOver = true;
}

void LogTailer::prime() {
    if (!m_file)
        return;
    const qint64 length = m_file->size();
    const qint64 window = qMin(length, primingWindowBytes);
    const qint64 from = length - window;
    if (!m_file->seek(from))
        fail(QStringLiteral("No se pudo leer el archivo de log %1 (%2)").arg(m_openPath, m_file->errorString()));
    QByteArray bytes(window, Qt::Uninitialized);
    qint64 got = 0;
    while (got < window) {
        const qint64 n = m_file->read(bytes.data() + got, window - got);
        if (n < 0)
            fail(QStringLiteral("No se pudo leer el archivo de log %1 (%2)").arg(m_openPath, m_file->errorString()));
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    m_carry.clear();
    m_decoder.resetState();
    const QString text = m_decoder.decode(bytes);
    QStringList pieces = text.split(QLatin1Char('\n'));
    m_offset = from + got;
    if (from > 0)
        pieces.removeFirst(); // may be the tail of a cut line
    // An unfinished last line waits for the rest of its bytes, as in a poll.
    if (!pieces.isEmpty())
        m_carry = pieces.takeLast();
    appendLines(std::move(pieces), primingLines);
    publish();
}

bool LogTailer::readNewBytes(qint64 end) {
    if (!m_file->seek(m_offset))
        fail(QStringLiteral("No se pudo leer el archivo de log %1 (%2)").arg(m_openPath, m_file->errorString()));
    bool readAny = false;
    QByteArray chunk;
    while (m_offset < end) {
        chunk.resize(qMin(end - m_offset, readChunkBytes));
        const qint64 n = m_file->read(chunk.data(), chunk.size());
        if (n < 0) {
            const QString error =
                QStringLiteral("No se pudo leer el archivo de log %1 (%2)").arg(m_openPath, m_file->errorString());
            if (readAny)
                publish(); // what was read stays read; the rest is tried at the next poll
            fail(error);
        }
        if (n == 0)
            break;
        chunk.truncate(n);
        m_offset += n;
        consume(chunk);
        readAny = true;
    }
    if (readAny)
        publish();
    return readAny;
}

void LogTailer::consume(const QByteArray &bytes) {
    QString text = m_decoder.decode(bytes);
    if (!m_carry.isEmpty())
        text.prepend(m_carry);
    QStringList pieces = text.split(QLatin1Char('\n'));
    m_carry = pieces.takeLast(); // "" when the text ended with a line feed
    appendLines(std::move(pieces), keptLines);
}

void LogTailer::appendLines(QStringList pieces, int limit) {
    QStringList kept;
    for (QString &piece : pieces) {
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
        if (!piece.isEmpty())
            kept.append(std::move(piece));
    }
    if (kept.size() > limit)
        kept.remove(0, kept.size() - limit);
    m_added.append(kept);
    if (m_added.size() > keptLines)
        m_added.remove(0, m_added.size() - keptLines);
    m_lines.append(std::move(kept));
    if (m_lines.size() > keptLines)
        m_lines.remove(0, m_lines.size() - keptLines);
}

void LogTailer::publish() {
    const QStringList added = std::exchange(m_added, {});
    const bool startedOver = std::exchange(m_startedOver, false);
    QPointer<LogTailer> self(this);
    emit linesChanged(m_lines);
    if (self)
        emit linesAdded(added, startedOver);
}

} // namespace corvane
