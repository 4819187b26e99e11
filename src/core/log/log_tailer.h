#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvane {

// Follows a growing text file (a day's log) and publishes its last lines. It primes from the
// file's tail, then polls every 500 ms and reads only the bytes added since the last read.
// A file that gets shorter (truncated or replaced), or another file from the provider (the
// next day's log), starts again from that file's tail. A followed file that disappears clears
// the lines; the follower waits quietly until a file is there again (also a file that is not
// there yet when it starts, if asked to wait for it). Lines are decoded as
// UTF-8 across reads (a character cut between two reads comes out whole; invalid bytes become
// replacement characters); empty lines are never published. Never writes to the file.
// Lives on the event loop's thread; every read is a short step of that loop.
class LogTailer : public QObject {
    Q_OBJECT
public:
    // Gives the path to follow; asked again at every poll. May throw std::exception.
    using FileProvider = std::function<QString()>;

    static constexpr int defaultPollIntervalMs = 500;
    static constexpr int keptLines = 4000;
    static constexpr int primingLines = 3500;
    static constexpr qint64 primingWindowBytes = 2 * 1024 * 1024;

    // What start() does when the file is not there: fail, or poll until it appears.
    enum class MissingFile { fail, wait };

    explicit LogTailer(FileProvider provider, QObject *parent = nullptr);
    ~LogTailer() override;

    // Opens the file, primes the lines from its tail (publishing them) and starts polling.
    // Throws std::runtime_error (Spanish text) when the file cannot be opened or read, or is
    // missing and `whenMissing` is fail; then no polling starts. With wait, a missing file
    // publishes nothing and is primed by the first poll that finds it. Calling it again while
    // running does not prime twice.
    void start(MissingFile whenMissing = MissingFile::fail);
    // Stops polling, closes the file and emits closed(); the follower cannot start again.
    void dispose();

    // One poll, as the timer runs it. Failures are logged as "Error leyendo el archivo de log"
    // and leave the state as it was.
    void pollNow();

    void setPollInterval(int ms);
    int pollInterval() const { return m_pollIntervalMs; }

    const QStringList &lines() const { return m_lines; }
    QString openPath() const { return m_openPath; }
    qint64 readOffset() const { return m_offset; }
    bool isPolling() const { return m_timer && m_timer->isActive(); }
    bool isDisposed() const { return m_disposed; }

signals:
    // A snapshot of all the kept lines (up to 4000, oldest first), after every read that took
    // new bytes, after priming and after the lines were cleared.
    void linesChanged(const QStringList &lines);
    // The same publication as a change, for listeners that keep their own copy: `startedOver`
    // when every earlier line was dropped (another file, a shorter file, a removed file), then
    // the lines added after those kept (the newest 4000 at most). Applying the changes in order
    // to an empty list and keeping its newest 4000 lines gives `lines`.
    void linesAdded(const QStringList &added, bool startedOver);
    void closed();

private:
    enum class OpenResult { unchanged, opened, missing };

    OpenResult openFileIfNeeded(bool missingIsError);
    void openFile(QString path);
    void closeFile();
    void resetReading();
    void prime();
    bool readNewBytes(qint64 end);
    void consume(const QByteArray &bytes);
    void appendLines(QStringList pieces, int limit);
    void publish();

    FileProvider m_provider;
    int m_pollIntervalMs = defaultPollIntervalMs;
    QTimer *m_timer = nullptr;
    std::unique_ptr<QFile> m_file;
    QString m_openPath;
    qint64 m_offset = 0;
    QString m_carry;
    QStringDecoder m_decoder;
    QStringList m_lines;
    QStringList m_added;        // lines added since the last publication
    bool m_startedOver = false; // the lines were reset since the last publication
    bool m_disposed = false;
    bool m_polling = false;
};

} // namespace corvane
