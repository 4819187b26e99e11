/*
 * Exercises LogTailer against real files that grow, shrink, get replaced, vanish and come back. A
 * test writes bytes, calls pollNow() and compares the lines the tailer published, which the
 * fixture stores together with a count of publications. Because the path comes from a callback
 * that reads m_path, assigning m_path is how a test moves the tailer to another file. Only the
 * test of the timer lets polling run by itself.
 */
#include "core/log/log_tailer.h"

#include "core/log/log_test_support.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace corvane {
namespace {

using test::LogFixture;

// Creates the file when it is missing. The file closes on return, so the bytes are visible to the
// next poll. A failed ASSERT leaves only this helper, not the calling test.
void append(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Shrinks the existing file in place instead of deleting it, so the path stays the same and only
// the content and size change.
void truncateAndWrite(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Lines shorter than width are padded with 'x', not counting the line break: width 39 gives
// exactly 40 bytes per line, which lets tests work out offsets. Without a width the lines are
// "linea 0", "linea 1" and so on.
QByteArray numberedLines(int from, int count, int width = 0) {
    QByteArray out;
    for (int i = from; i < from + count; ++i) {
        QByteArray line = "linea " + QByteArray::number(i);
        if (line.size() < width)
            line += QByteArray(width - line.size(), 'x');
        out += line + '\n';
    }
    return out;
}

class LogTailerTest : public LogFixture {
protected:
    void SetUp() override {
        LogFixture::SetUp();
        m_path = m_dir.file(QStringLiteral("seguido.log"));
    }

    // A follower of whatever m_path names, with its publications recorded.
    std::unique_ptr<LogTailer> makeTailer() {
        // The callback reads m_path at each call, so a later assignment takes effect on the next
        // poll.
        auto tailer = std::make_unique<LogTailer>([this] { return m_path; });
        tailer->setPollInterval(60 * 60 * 1000); // the tests poll by hand unless they say otherwise
        // The connection has no context object and captures the fixture, so the tailer must not
        // outlive it. Tests hold the tailer in a local variable, which is destroyed first.
        QObject::connect(tailer.get(), &LogTailer::linesChanged, [this](const QStringList &lines) {
            ++m_events;
            m_last = lines;
        });
        return tailer;
    }

    QString m_path;
    int m_events = 0;
    QStringList m_last;
};

TEST_F(LogTailerTest, BigFilePrimesFromTheLastWindowWithoutTheCutLine) {
    // About 5 MB of 40-byte lines: the window starts inside a line.
    append(m_path, numberedLines(0, 130000, 39));
    // Priming is capped by lines here: far more than 3500 lines of 40 bytes fit in the window, so
    // the first line kept is 130000 - 3500 = 126500. chopped(1) removes the line break that
    // numberedLines adds.
    const auto tailer = makeTailer();
    tailer->start();
    ASSERT_EQ(m_events, 1);
    ASSERT_EQ(m_last.size(), LogTailer::primingLines);
    EXPECT_EQ(m_last.back(), QString::fromLatin1(numberedLines(129999, 1, 39).chopped(1)));
    EXPECT_EQ(m_last.front(), QString::fromLatin1(numberedLines(130000 - 3500, 1, 39).chopped(1)));
    // The offset is the end of the file even though only its tail was read, so the next poll picks
    // up new bytes only.
    EXPECT_EQ(tailer->readOffset(), QFileInfo(m_path).size());

    // Long lines: fewer than 3500 fit in the window, and the first (cut) one is dropped.
    const QString longPath = m_dir.file(QStringLiteral("largas.log"));
    append(longPath, numberedLines(0, 3000, 999)); // 3,000,000 bytes
    m_path = longPath;
    const auto second = makeTailer();
    second->start();
    // Here the byte window is the limit, not the line count. The first line expected is 3000 -
    // 2097 = 903.
    const int whole = int(LogTailer::primingWindowBytes / 1000); // 2097 complete lines, one cut
    ASSERT_EQ(m_last.size(), whole);
    EXPECT_EQ(m_last.front(), QString::fromLatin1(numberedLines(3000 - whole, 1, 999).chopped(1)));
    // Had the cut line been kept, it would show up here as one shorter than 999.
    for (const QString &line : m_last)
        ASSERT_EQ(line.size(), 999);
}

TEST_F(LogTailerTest, SmallFilePrimesEveryLineAndSkipsEmptyOnes) {
    // The two blank lines in the middle, one ending in "\n" and one in "\r\n", must not be
    // counted, which leaves 50 + 50 lines.
    append(m_path, numberedLines(0, 50) + "\n\r\n" + numberedLines(50, 50));
    const auto tailer = makeTailer();
    tailer->start();
    EXPECT_TRUE(tailer->isPolling());
    ASSERT_EQ(m_last.size(), 100);
    EXPECT_EQ(m_last.front(), QStringLiteral("linea 0"));
    EXPECT_EQ(m_last.back(), QStringLiteral("linea 99"));
}

TEST_F(LogTailerTest, GrowingFileAddsLinesOnlyWhenTheyAreComplete) {
    append(m_path, "primera\n");
    const auto tailer = makeTailer();
    tailer->start();
    ASSERT_EQ(m_last, QStringList{"primera"});

    tailer->pollNow(); // nothing new: no publication
    EXPECT_EQ(m_events, 1);

    // "abc" has no line break yet, so it is held back. The poll still publishes because bytes were
    // read, which is why the event count rises while the lines stay the same.
    append(m_path, "abc");
    tailer->pollNow();
    EXPECT_EQ(m_events, 2); // published although no line was completed
    EXPECT_EQ(m_last, QStringList{"primera"});

    // The held "abc" joins "def" into one line, the carriage return is dropped and the two blank
    // lines are skipped.
    append(m_path, "def\r\n\n\nsegunda\n");
    tailer->pollNow();
    EXPECT_EQ(m_last, (QStringList{"primera", "abcdef", "segunda"}));
}

TEST_F(LogTailerTest, CharactersCutBetweenReadsComeOutWhole) {
    // "ñ" is C3 B1, "€" is E2 82 AC.
    append(m_path, "a\xC3");
    const auto tailer = makeTailer();
    tailer->start(); // the priming read ends inside a character
    EXPECT_TRUE(m_last.isEmpty());
    // Finishes "ñ" and its line, then cuts "€" after two of its three bytes, so one read both
    // completes a held character and leaves another open.
    append(m_path, "\xB1o\n\xE2\x82");
    tailer->pollNow();
    EXPECT_EQ(m_last, QStringList{QStringLiteral("año")});
    append(m_path, "\xAC 5\n");
    tailer->pollNow();
    EXPECT_EQ(m_last, (QStringList{QStringLiteral("año"), QStringLiteral("€ 5")}));

    // Bytes that are not UTF-8 become replacement characters.
    append(m_path, "mal \xFF byte\n");
    tailer->pollNow();
    EXPECT_EQ(m_last.back(), QStringLiteral("mal \uFFFD byte"));
}

TEST_F(LogTailerTest, TruncatedFileIsReadAgainFromItsStart) {
    append(m_path, numberedLines(0, 20));
    const auto tailer = makeTailer();
    tailer->start();
    // Leaves an unfinished line pending, so that the truncation has something to discard.
    append(m_path, "a medias");
    tailer->pollNow();
    // The new content is 20 bytes, less than what was already read, and that is how the change
    // shows. Keeping the pending text would give "a mediasnueva uno" as the first line.
    truncateAndWrite(m_path, "nueva uno\nnueva dos\n");
    tailer->pollNow();
    EXPECT_EQ(m_last, (QStringList{"nueva uno", "nueva dos"})); // no carry from the old file
    EXPECT_EQ(tailer->readOffset(), 20);
    EXPECT_EQ(tailer->openPath(), m_path);
    // Counts publications from here, so a repeated priming would be noticed even though it would
    // yield the same lines.
    const int events = m_events;
    tailer->pollNow(); // nothing new: the file is not primed a second time
    EXPECT_EQ(m_events, events);
}

TEST_F(LogTailerTest, FileReplacedUnderTheSamePathIsFollowedFromTheNewFile) {
    append(m_path, "vieja\n");
    const auto tailer = makeTailer();
    tailer->start();
    // Another file renamed over the followed one, longer than what was read.
    const QString replacement = m_dir.file(QStringLiteral("reemplazo.log"));
    // The replacement has 40 bytes against the 6 already read, so neither path nor size reveals
    // the swap. Reading on from offset 6 would give "0" as the first line instead of "linea 0".
    append(replacement, numberedLines(0, 5));
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(m_path));
    ASSERT_TRUE(QFile::rename(replacement, m_path));
    tailer->pollNow();
    ASSERT_EQ(m_last.size(), 5);
    EXPECT_EQ(m_last.front(), QStringLiteral("linea 0"));
    append(m_path, "nueva\n");
    tailer->pollNow();
    EXPECT_EQ(m_last.back(), QStringLiteral("nueva"));
}

TEST_F(LogTailerTest, AnotherPathStartsOverFromTheNewFile) {
    const QString yesterday = m_path;
    append(yesterday, numberedLines(0, 10));
    const auto tailer = makeTailer();
    tailer->start();
    // Leaves an unfinished line in the old file; it must not end up in front of "linea 100" after
    // the switch.
    append(yesterday, "sin terminar");
    tailer->pollNow();

    // The next day's file is already longer than what was read of the previous one.
    const QString today = m_dir.file(QStringLiteral("hoy.log"));
    // 300 bytes against the 92 read before, so a check for a shorter file would miss the change;
    // the path has to be compared.
    append(today, numberedLines(100, 30));
    m_path = today;
    tailer->pollNow();
    EXPECT_EQ(tailer->openPath(), today);
    ASSERT_EQ(m_last.size(), 30);
    EXPECT_EQ(m_last.front(), QStringLiteral("linea 100"));
    append(today, "otra\n");
    tailer->pollNow();
    EXPECT_EQ(m_last.back(), QStringLiteral("otra"));
    EXPECT_EQ(m_last.size(), 31);

    // A provider path that does not exist yet: the current file stays followed, quietly.
    m_path = m_dir.file(QStringLiteral("manana.log"));
    const int events = m_events;
    tailer->pollNow();
    EXPECT_EQ(tailer->openPath(), today);
    EXPECT_EQ(m_events, events);
    EXPECT_TRUE(logger().history().empty());
}

TEST_F(LogTailerTest, RemovedFileClearsTheLinesOnceAndIsFollowedAgainWhenBack) {
    append(m_path, "uno\ndos\n");
    const auto tailer = makeTailer();
    tailer->start();
    ASSERT_TRUE(QFile::remove(m_path));
    tailer->pollNow();
    EXPECT_TRUE(m_last.isEmpty());
    EXPECT_TRUE(tailer->openPath().isEmpty());
    // Polling goes on while the file is gone, but the error is logged only at the first poll that
    // misses it.
    tailer->pollNow();
    tailer->pollNow();
    ASSERT_EQ(logger().history().size(), 1u); // one entry, not one per poll
    EXPECT_EQ(logger().history().front().message, QStringLiteral("Error leyendo el archivo de log"));
    EXPECT_EQ(logger().history().front().key, QStringLiteral("error"));

    // Recreating the file is enough to resume: the next poll reads it from the beginning, without
    // another start().
    append(m_path, "tres\n");
    tailer->pollNow();
    EXPECT_EQ(m_last, QStringList{"tres"});
}

TEST_F(LogTailerTest, BufferKeepsTheNewest4000Lines) {
    append(m_path, numberedLines(0, 3000));
    const auto tailer = makeTailer();
    tailer->start();
    // 3000 primed lines plus 2500 new ones make 5500, so the oldest 1500 are dropped and "linea
    // 1500" becomes the first.
    append(m_path, numberedLines(3000, 2500));
    tailer->pollNow();
    ASSERT_EQ(m_last.size(), LogTailer::keptLines);
    EXPECT_EQ(m_last.front(), QStringLiteral("linea 1500"));
    EXPECT_EQ(m_last.back(), QStringLiteral("linea 5499"));
}

TEST_F(LogTailerTest, StartFailsOnAMissingFileAndDoesNotPoll) {
    const auto tailer = makeTailer();
    // By default start() needs the file to exist; it throws before publishing and leaves the timer
    // off.
    EXPECT_THROW(tailer->start(), std::runtime_error);
    EXPECT_FALSE(tailer->isPolling());
    EXPECT_EQ(m_events, 0);

    // An exception from the path callback leaves start() the same way as a missing file.
    LogTailer failing([]() -> QString { throw std::runtime_error("sin carpeta"); });
    EXPECT_THROW(failing.start(), std::runtime_error);
    EXPECT_FALSE(failing.isPolling());
}

TEST_F(LogTailerTest, WaitingStartPrimesFromTheFileOnceItAppears) {
    const auto tailer = makeTailer();
    // With MissingFile::wait a missing file is an expected state: polling begins, and nothing is
    // published or logged until the file appears.
    tailer->start(LogTailer::MissingFile::wait);
    EXPECT_TRUE(tailer->isPolling());
    EXPECT_EQ(m_events, 0);
    tailer->pollNow(); // still missing: quiet
    EXPECT_EQ(m_events, 0);
    EXPECT_TRUE(logger().history().empty());

    append(m_path, "uno\ndos\n");
    tailer->pollNow();
    EXPECT_EQ(m_last, (QStringList{"uno", "dos"}));
    append(m_path, "tres\n");
    tailer->pollNow();
    EXPECT_EQ(m_last.back(), QStringLiteral("tres"));
}

// A listener that keeps its own copy from the changes alone ends with the same lines as the
// snapshots, whatever happened to the file.
TEST_F(LogTailerTest, ChangesReplayedGiveTheSameLinesAsTheSnapshots) {
    const QString other = m_dir.file(QStringLiteral("otro.log"));
    // One change to the file and what linesAdded must report for it. The steps run in order and
    // build on each other, since each starts from the file and path the one before left.
    struct Step {
        const char *name;
        std::function<void()> change;
        bool startedOver;
        int added;
    };
    // The burst writes 4500 lines but reports only the 4000 that are kept. After the path step
    // m_path names the other file, so the truncation, removal and return all act on that one.
    // Removal starts over with 0 lines, and the return starts over again with 1.
    const std::vector<Step> steps = {
        {"crece", [&] { append(m_path, "c1\nc2\n"); }, false, 2},
        {"linea a medias", [&] { append(m_path, "med"); }, false, 0},
        {"linea completada", [&] { append(m_path, "ia\n"); }, false, 1},
        {"rafaga sobre el tope", [&] { append(m_path, numberedLines(0, 4500)); }, false, LogTailer::keptLines},
        {"otra ruta",
         [&] {
             append(other, "o1\no2\no3\n");
             m_path = other;
         },
         true, 3},
        {"archivo mas corto", [&] { truncateAndWrite(m_path, "t1\n"); }, true, 1},
        {"archivo borrado", [&] { ASSERT_TRUE(QFile::remove(m_path)) << m_path.toStdString(); }, true, 0},
        {"archivo de vuelta", [&] { append(m_path, "v1\n"); }, true, 1},
    };
    append(m_path, "p1\np2\n");
    const auto tailer = makeTailer();
    QStringList replica;
    bool lastStartedOver = false;
    int lastAdded = -1;
    QObject::connect(tailer.get(), &LogTailer::linesAdded, [&](const QStringList &added, bool startedOver) {
        // A listener has to clear before appending and then trim to keptLines; in another order
        // its copy would drift from the snapshots.
        if (startedOver)
            replica.clear();
        replica.append(added);
        if (replica.size() > LogTailer::keptLines)
            replica.remove(0, replica.size() - LogTailer::keptLines);
        lastStartedOver = startedOver;
        lastAdded = int(added.size());
    });
    tailer->start();
    EXPECT_EQ(replica, m_last);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int events = m_events;
        step.change();
        tailer->pollNow();
        // Each step must publish exactly once, even the one that completes no line.
        ASSERT_EQ(m_events, events + 1);
        EXPECT_EQ(lastStartedOver, step.startedOver);
        EXPECT_EQ(lastAdded, step.added);
        EXPECT_EQ(replica, m_last);
        EXPECT_EQ(replica, tailer->lines());
    }
}

TEST_F(LogTailerTest, FailingPollIsLoggedAndTheStateKept) {
    append(m_path, "uno\n");
    bool broken = false;
    // The callback fails on demand. Its exception must stay inside pollNow(), become a log entry
    // and leave the lines and the read position alone.
    LogTailer tailer([&]() -> QString {
        if (broken)
            throw std::runtime_error("proveedor caído");
        return m_path;
    });
    tailer.start();
    broken = true;
    tailer.pollNow();
    tailer.pollNow();
    // Unlike a missing file, which is logged once, a throwing callback is logged at each poll.
    ASSERT_EQ(logger().history().size(), 2u); // one per failing poll
    EXPECT_EQ(logger().history().back().message, QStringLiteral("Error leyendo el archivo de log"));
    EXPECT_EQ(logger().history().back().exception, QStringLiteral("proveedor caído"));
    EXPECT_EQ(tailer.lines(), QStringList{"uno"});
    broken = false;
    // Reading continues where it stopped: "dos" is added and "uno" is not read twice.
    append(m_path, "dos\n");
    tailer.pollNow();
    EXPECT_EQ(tailer.lines(), (QStringList{"uno", "dos"}));
}

TEST_F(LogTailerTest, TimerPollsUntilDisposed) {
    append(m_path, "uno\n");
    const auto tailer = makeTailer();
    // Replaces the one-hour interval from makeTailer, so the timer itself has to find the new line
    // within two seconds.
    tailer->setPollInterval(10);
    tailer->start();
    append(m_path, "dos\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_last.size() == 2; }, 2000));

    bool closed = false;
    QObject::connect(tailer.get(), &LogTailer::closed, [&] { closed = true; });
    tailer->dispose();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(tailer->isPolling());
    const int events = m_events;
    append(m_path, "tres\n");
    // Waits four intervals, long enough for a timer still running to publish "tres".
    QTest::qWait(40);
    EXPECT_EQ(m_events, events);
    // Disposal is final: a disposed tailer refuses to start again.
    EXPECT_THROW(tailer->start(), std::runtime_error);
}

TEST_F(LogTailerTest, ListenerMayDeleteTheFollowerWhileItPublishes) {
    append(m_path, "uno\n");
    // A raw pointer, because the listener deletes the object itself; a unique_ptr would delete it
    // a second time.
    auto *tailer = new LogTailer([this] { return m_path; });
    QObject::connect(tailer, &LogTailer::linesChanged, tailer, [tailer](const QStringList &lines) {
        if (lines.size() == 2)
            delete tailer;
    });
    // QPointer turns null when the object is destroyed, so the test can check for deletion without
    // touching freed memory.
    QPointer<LogTailer> alive(tailer);
    tailer->start();
    ASSERT_FALSE(alive.isNull()); // priming publishes one line: the listener keeps it
    append(m_path, "dos\n");
    tailer->pollNow(); // deletes the follower inside; must not touch it afterwards
    EXPECT_TRUE(alive.isNull());
}

} // namespace
} // namespace corvane
