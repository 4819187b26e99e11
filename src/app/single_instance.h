#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace corvane {

// Keeps the program to one running instance per user. The first start holds a lock file and
// listens on a local socket that only its own user may open; a later start finds the lock
// taken, writes its arguments as a JSON array of strings to that socket and ends with exit
// code 0. The running instance reads each message (at most 64 KiB; what is not a JSON array
// of strings is ignored with a log entry) and reports it, so the window comes to the front.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static inline const QString kKey = QStringLiteral("CorvaneLocalInstanceUniqueKey2025");
    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kMaxConnections = 8;
    static constexpr int kReadLimitMs = 5000;

    // `folder`: where the socket and the lock live (the per-user runtime folder by default).
    explicit SingleInstance(QString folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The socket's address: the per-user runtime folder (XDG_RUNTIME_DIR, else the temporary
    // folder with the user's name) joined with the key; on Windows the key itself (a named pipe).
    static QString defaultFolder();
    QString serverName() const;

    // True: this process is the first and now listens. False: another instance runs; the
    // arguments were handed to it (or could not be, which is logged).
    bool claim(const QStringList &arguments);

    // The message check: the strings of a JSON array of strings, else none.
    static std::optional<QStringList> parseMessage(const QByteArray &message);

signals:
    // A later start handed over its arguments.
    void argumentsReceived(const QStringList &arguments);

private:
    bool listen();
    bool handOver(const QStringList &arguments);
    void accept();
    void finish(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace corvane
