/*
 * Decides by a lock file whether this process is the first, and carries the arguments of later
 * starts to it over a local socket. claim is the entry: with the lock it calls listen, without it
 * handOver. In the first process, accept collects the bytes of a connection until it closes, then
 * parseMessage checks them and argumentsReceived passes them on. The sender closing its end is
 * what marks a message as complete, so there is no length field.
 */
#include "app/single_instance.h"

#include "core/json/json.h"
#include "core/log/app_logger.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace corvane {

namespace {
const QString kTitle = QStringLiteral("SingleInstance");
}

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

// An empty result, as on Windows, makes serverName use the bare key and claim put the lock in the
// temporary folder. Elsewhere an XDG_RUNTIME_DIR that is unset or does not exist leads to the
// fallback: for USER=ana and a temporary path of /tmp, that is /tmp/corvane-ana.
QString SingleInstance::defaultFolder() {
#ifdef Q_OS_WIN
    return {};
#else
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    const QString user = qEnvironmentVariable("USER", QStringLiteral("usuario"));
    const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-") + user;
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return fallback;
#endif
}

QString SingleInstance::serverName() const {
    return m_folder.isEmpty() ? kKey : QDir(m_folder).filePath(kKey);
}

bool SingleInstance::claim(const QStringList &arguments) {
    const QString lockPath = m_folder.isEmpty() ? QDir::temp().filePath(kKey + QStringLiteral(".lock"))
                                                : serverName() + QStringLiteral(".lock");
    m_lock = std::make_unique<QLockFile>(lockPath);
    // Zero also turns off expiry by age, which matters because the lock is held for as long as the
    // program runs.
    m_lock->setStaleLockTime(0); // a lock of a process that is gone is taken over
    if (m_lock->tryLock(0))
        return listen();
    handOver(arguments);
    return false;
}

// Call this only with the lock held: removeServer deletes the socket file, which would otherwise
// cut off a running instance.
bool SingleInstance::listen() {
    QLocalServer::removeServer(serverName()); // a socket file left by a crash
    m_server = new QLocalServer(this);
    // The access option has to be set before listen, which creates the socket with it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxConnections);
    if (!m_server->listen(serverName())) {
        logWarning(QStringLiteral("No se pudo abrir el canal de instancia única: ") + m_server->errorString(), kTitle);
        return true; // the program still runs; a second start then cannot reach it
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::handOver(const QStringList &arguments) {
    Json list = Json::array();
    for (const QString &argument : arguments)
        list.push_back(toStd(argument));
    const QByteArray message = dumpJsonBytes(list);
    // The first instance may still be opening its socket: try for up to 2 s.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // A missing socket fails at once, so the sleeps make up the waiting time: 20 times 100 ms.
        QLocalSocket socket;
        socket.connectToServer(serverName(), QIODevice::WriteOnly);
        if (socket.waitForConnected(100)) {
            socket.write(message);
            socket.waitForBytesWritten(1000);
            // The blocking waits stand in for the event loop, which is not running yet when main
            // calls claim. Closing the socket also tells the receiver that the message is
            // complete.
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return true;
        }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "No se pudo avisar a la instancia en ejecución.\n");
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        // One byte above the limit is let in so that an oversized message can be told from one of
        // exactly 65,536 bytes, which is accepted.
        socket->setReadBufferSize(kMaxMessageBytes + 1);
        // Shared by the two handlers below and deleted in the disconnected one.
        auto *buffer = new QByteArray;
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, [socket] { socket->abort(); });
        // The limit covers the whole connection and is not renewed by new data. The abort leads to
        // the disconnected handler, which still parses what has arrived.
        limit->start(kReadLimitMs);
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            const QByteArray chunk = socket->read(kMaxMessageBytes + 1 - buffer->size());
            buffer->append(chunk);
            if (buffer->size() > kMaxMessageBytes) {
                logWarning(QStringLiteral("Mensaje de otra instancia ignorado: supera 64 KiB"), kTitle);
                buffer->clear();
                // A JSON text cannot begin with a zero byte, so the mark cannot be confused with a
                // valid message. The abort comes last because it can run the disconnected handler
                // at once, and that deletes the buffer.
                buffer->append('\0'); // marks the message as refused
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Picks up bytes that were still unread when the connection closed.
            const QByteArray rest = socket->bytesAvailable() > 0 && !buffer->startsWith('\0')
                                        ? socket->read(kMaxMessageBytes + 1 - buffer->size())
                                        : QByteArray();
            buffer->append(rest);
            if (!buffer->startsWith('\0') && buffer->size() <= kMaxMessageBytes) {
                if (const std::optional<QStringList> arguments = parseMessage(*buffer))
                    emit argumentsReceived(*arguments);
                else
                    logWarning(QStringLiteral("Mensaje de otra instancia ignorado: no es una lista JSON de textos"),
                               kTitle);
            }
            delete buffer;
            // Deleted later because the socket is still emitting the signal that runs this
            // handler.
            socket->deleteLater();
        });
    }
}

// One element of another type rejects the whole message: ["a", 1] gives none. An empty array is
// valid and gives an empty list, so a start without arguments is still reported.
std::optional<QStringList> SingleInstance::parseMessage(const QByteArray &message) {
    if (message.size() > kMaxMessageBytes)
        return std::nullopt;
    try {
        const Json value = parseJson(message);
        if (!value.is_array())
            return std::nullopt;
        QStringList out;
        for (const Json &item : value) {
            if (!item.is_string())
                return std::nullopt;
            out.append(QString::fromStdString(item.get<std::string>()));
        }
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace corvane
