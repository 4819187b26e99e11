/*
 * Runs a LiveLogDialog over real log files written while each test goes on, and compares three
 * things: the lines its follower has read, the lines the view model lets through the tag filter,
 * and the text and colours in the view. Tests append bytes to a file, call pollNow() on the
 * follower and then check the dialog, so file growth is read at known moments rather than on a
 * timer. The fixture shares one snackbar service whose messages are recorded, one clipboard preset
 * and one default path. A fixed or movable clock decides which daily file is followed when no path
 * is given.
 */
#include "core/log/log_test_support.h"
#include "state/recording_message_sink.h"
#include "support/scoped_preferences.h"

#include "core/async/clock.h"
#include "core/log/file_talker_observer.h"
#include "core/log/log_line.h"
#include "core/log/log_tailer.h"
#include "state/snackbar_service.h"
#include "ui/kit/kit_button.h"
#include "ui/logs/live_log_dialog.h"
#include "ui/logs/log_line_tone.h"
#include "ui/logs/log_sources.h"
#include "ui/logs/log_view_model.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {
namespace {

// Makes the parent folder first, so a test can name a path whose folders do not exist yet. The
// file object goes out of scope on return, which flushes and closes it, so the bytes are on disk
// before the caller polls. A failed ASSERT leaves only this helper: the calling test carries on.
void append(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The range is half open: numberedLines(3000, 5000) runs from "linea 3000" to "linea 7999". Each
// line ends in a newline, so blocks can be joined with + and appended one after another.
QByteArray numberedLines(int from, int count, const QByteArray &tag = {}) {
    QByteArray out;
    for (int i = from; i < from + count; ++i)
        out += "linea " + QByteArray::number(i) + (tag.isEmpty() ? "" : " " + tag) + '\n';
    return out;
}

QStringList shownLines(const LiveLogDialog &dialog) {
    QStringList lines;
    // A QTextDocument with no text still has one block. Without this check an empty view would
    // give a list holding one empty string, which does not equal the empty list the tests expect.
    if (dialog.view()->document()->isEmpty())
        return lines;
    for (QTextBlock b = dialog.view()->document()->firstBlock(); b.isValid(); b = b.next())
        lines.append(b.text());
    return lines;
}

// The colour a shown line is drawn in; none: the view's text colour.
std::optional<QColor> shownColor(const LiveLogDialog &dialog, int line) {
    // Block numbers start at zero and match the order of shownLines(). Only the first fragment is
    // read, which stands for the whole line as long as a line is drawn in a single colour.
    const QTextBlock block = dialog.view()->document()->findBlockByNumber(line);
    const QBrush brush = block.begin().fragment().charFormat().foreground();
    if (brush.style() == Qt::NoBrush)
        return std::nullopt;
    return brush.color();
}

class LiveLogDialogTest : public test::LogFixture {
protected:
    void SetUp() override {
        // The base fixture is set up first because m_path is built from its m_dir.
        LogFixture::SetUp();
        AppTheme::instance().apply(false);
        // A known text to start from: a copy that must not touch the clipboard is proved by
        // "antes" still being there.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        m_path = m_dir.file(QStringLiteral("servicio/logs/seguido.log"));
    }
    void TearDown() override {
        // The clock override is global, so it is dropped here to keep one test's date from
        // reaching the next.
        Clock::setForTests({});
        LogFixture::TearDown();
    }

    // A path of nullopt makes the dialog follow today's application log, while the overload below
    // passes m_path. The dialog belongs to the caller and uses m_snackbar, so it has to be
    // destroyed before the fixture, as a local in the test body is.
    std::unique_ptr<LiveLogDialog> open(std::optional<QString> tag, std::optional<QString> path) {
        auto dialog = std::make_unique<LiveLogDialog>(LiveLogOptions{QStringLiteral("Log"), tag, path}, m_snackbar);
        if (dialog->follower())
            dialog->follower()->setPollInterval(60 * 60 * 1000); // polled by hand unless a test says otherwise
        return dialog;
    }
    std::unique_ptr<LiveLogDialog> open(std::optional<QString> tag = std::nullopt) { return open(tag, m_path); }

    // The view shows exactly the follower's lines that pass the filter, in order.
    static void expectInStep(const LiveLogDialog &dialog, const std::optional<QString> &tag) {
        QStringList expected;
        for (const QString &line : dialog.follower()->lines())
            if (!tag || line.contains(*tag, Qt::CaseInsensitive))
                expected.append(line);
        EXPECT_EQ(dialog.model().visibleLines(), expected);
        EXPECT_EQ(shownLines(dialog), expected);
        EXPECT_EQ(dialog.showsEmptyNotice(), expected.isEmpty());
    }

    SnackbarService m_snackbar;
    // Declared after m_snackbar because it is built on it; members are destroyed in reverse order,
    // so the sink goes first.
    test::RecordingMessageSink m_messages{m_snackbar};
    test::ScopedPreferences m_preferences;
    QString m_path;
};

TEST_F(LiveLogDialogTest, LinesAreColouredByTheFirstLevelWordTheyMention) {
    struct Case {
        const char *line;
        LogLineTone tone;
    };
    // What decides is the rank of the word, not its place in the line. "[WARNING] ... error" is an
    // error though the warning comes first, and "critical y Warning" is a warning though critical
    // comes first. Case is ignored, and a word inside a longer one counts, so "Errores: 0" is an
    // error. "[INFO]" has no tone of its own.
    const Case cases[] = {
        {"12:00:01 [ERROR] No se pudo registrar la venta", LogLineTone::error},
        {"12:00:02 [WARNING] la respuesta trae un error de validación", LogLineTone::error},
        {"12:00:03 [WARNING] Reintento de la petición", LogLineTone::warning},
        {"12:00:04 [INFO] fallo CrItIcAl del disco", LogLineTone::critical},
        {"12:00:05 [INFO] critical y Warning juntos", LogLineTone::warning},
        {"12:00:06 [INFO] Errores: 0", LogLineTone::error},
        {"12:00:07 [INFO] Artículo actualizado", LogLineTone::plain},
    };
    QByteArray text;
    for (const Case &c : cases)
        text += QByteArray(c.line) + '\n';
    append(m_path, text);
    const auto dialog = open();
    // Stops here if a line is missing, since the loop below looks up view line i for case i.
    ASSERT_EQ(shownLines(*dialog).size(), int(std::size(cases)));
    // Indexed by the tone's integer value, so the order must match the enum's: plain, error,
    // warning, critical. Adding or moving a tone there means changing this array too.
    const std::optional<QColor> colours[] = {std::nullopt, AppColors::errorColor, AppColors::alertColor,
                                             AppColors::criticalColor};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].line);
        // The text holds accented letters, so it is decoded as UTF-8 before it is classified. The
        // three checks then cover the tone, the colour for that tone, and the colour really drawn
        // in the view.
        const QString line = QString::fromUtf8(cases[i].line);
        EXPECT_EQ(logLineTone(line), cases[i].tone);
        EXPECT_EQ(logLineColor(cases[i].tone), colours[int(cases[i].tone)]);
        EXPECT_EQ(shownColor(*dialog, i), colours[int(cases[i].tone)]);
    }
    // A plain line takes the theme's text colour.
    EXPECT_EQ(dialog->view()->palette().color(QPalette::Text), AppTheme::current().textColor);
}

TEST_F(LiveLogDialogTest, TagFilterKeepsTheLinesCarryingItInAnyCase) {
    append(m_path, "a [DESKTOP_SYNC_SALES] venta 1\n"
                   "b [DESKTOP_SYNC_ARTICLE] articulo 1\n"
                   "c [desktop_sync_sales] venta 2 en minúsculas\n"
                   "d sin etiqueta\n"
                   "[DESKTOP_SYNC_SALES]al principio\n");
    struct Case {
        const char *name;
        std::optional<QString> tag;
        int shown;
    };
    // The sales tag finds three of the five lines: the first, the third, where it is in lower
    // case, and the last, where it opens the line with no space after it. A tag that is present
    // but empty filters nothing, just like no tag.
    const Case cases[] = {
        {"sin filtro", std::nullopt, 5},
        {"filtro vacío", QString(), 5},
        {"ventas", QStringLiteral("[DESKTOP_SYNC_SALES]"), 3},
        {"artículos en minúsculas", QStringLiteral("[desktop_sync_article]"), 1},
        {"etiqueta que ninguna línea lleva", QStringLiteral("[OTRA]"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = open(c.tag);
        EXPECT_EQ(dialog->model().visibleLines().size(), c.shown);
        // An empty tag is turned into no tag, so the expected list is everything the follower
        // holds.
        expectInStep(*dialog, c.tag && !c.tag->isEmpty() ? c.tag : std::nullopt);
        // The notice keeps the same text in every case, including those where it is hidden because
        // lines are shown.
        EXPECT_EQ(dialog->emptyNotice()->text(),
                  QStringLiteral("No hay líneas que coincidan con el filtro especificado."));
    }
}

// Copy takes the shown (filtered) lines; with none shown it only says so.
TEST_F(LiveLogDialogTest, CopyPutsTheShownLinesOnTheClipboard) {
    append(m_path, "uno [DESKTOP_SYNC_SALES]\ndos [DESKTOP_SYNC_ARTICLE]\ntres [desktop_sync_sales]\n");
    struct Case {
        const char *name;
        std::optional<QString> tag;
        QString clipboard;
        UserMessage message;
    };
    // Lines are joined by a newline with none after the last. When the filter hides everything,
    // the clipboard must keep "antes" and the message is informative rather than a success.
    const Case cases[] = {
        {"filtradas", QStringLiteral("[DESKTOP_SYNC_SALES]"),
         QStringLiteral("uno [DESKTOP_SYNC_SALES]\ntres [desktop_sync_sales]"),
         test::success(QStringLiteral("Log copiado al portapapeles"))},
        {"todas", std::nullopt,
         QStringLiteral("uno [DESKTOP_SYNC_SALES]\ndos [DESKTOP_SYNC_ARTICLE]\ntres [desktop_sync_sales]"),
         test::success(QStringLiteral("Log copiado al portapapeles"))},
        {"ninguna", QStringLiteral("[NADA]"), QStringLiteral("antes"),
         UserMessage{QStringLiteral("No hay líneas visibles para copiar"), true, 2, SnackBarType::info}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each round: the text copied by the previous case would otherwise still be there
        // when the last case expects "antes".
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        m_messages.messages.clear();
        const auto dialog = open(c.tag);
        dialog->show();
        dialog->cancelButton()->click(); // "Copiar al portapapeles"
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
        // Compares the whole list, so a second message from the same click would fail too.
        EXPECT_EQ(m_messages.messages, QList<UserMessage>{c.message});
        EXPECT_TRUE(dialog->isVisible()); // the viewer stays open
    }
}

// A file that is not there (or cannot be made) when the viewer opens: the empty notice, then
// the lines once they are written.
TEST_F(LiveLogDialogTest, MissingFileShowsTheEmptyNoticeUntilLinesArrive) {
    const QDate day(2026, 3, 9);
    // Pins today to the same day used to build the expected paths; with the real clock the dialog
    // would follow a file of another name.
    Clock::setForTests([day] { return QDateTime(day, QTime(10, 0)); });
    const QString blocker = m_dir.file(QStringLiteral("bloqueo"));
    struct Case {
        const char *name;
        std::optional<QString> path;   // none: today's application log
        std::function<void()> unblock; // makes the file possible
        QString written;               // where the lines land
    };
    const Case cases[] = {
        {"log de hoy aún sin líneas", std::nullopt, [] {},
         FileTalkerObserver::baseLogDir() + QLatin1Char('/') + logDailyFileName(day)},
        {"log del servicio sin carpeta", LogSources::syncServiceLogPath(day), [] {},
         LogSources::syncServiceLogPath(day)},
        {"carpeta imposible de crear", blocker + QStringLiteral("/logs/servicio.log"),
         [blocker] { QFile::remove(blocker); }, blocker + QStringLiteral("/logs/servicio.log")},
    };
    // An ordinary file takes the place of the parent folder, so no folder can be made below it
    // until unblock removes it.
    append(blocker, "un archivo donde iría la carpeta\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.messages.clear();
        const auto dialog = open(std::nullopt, c.path);
        ASSERT_NE(dialog->follower(), nullptr);
        // The follower must keep polling without a file, or it would not notice one that turns up
        // later.
        EXPECT_TRUE(dialog->follower()->isPolling());
        EXPECT_TRUE(dialog->showsEmptyNotice());
        dialog->copyVisibleLines();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
        // An ASSERT because front() on an empty list is undefined.
        ASSERT_EQ(m_messages.messages.size(), 1);
        EXPECT_EQ(m_messages.messages.front().text, QStringLiteral("No hay líneas visibles para copiar"));

        // The order matters for the blocked case: append() makes the folder itself and would fail
        // while the blocker is in its place. The first poll meets a possible path with nothing
        // written yet, the second one the new line, which must then be shown exactly once.
        c.unblock();
        dialog->follower()->pollNow();
        append(c.written, "[INFO] primera línea\n");
        dialog->follower()->pollNow();
        EXPECT_EQ(shownLines(*dialog), QStringList{QStringLiteral("[INFO] primera línea")});
        EXPECT_FALSE(dialog->showsEmptyNotice());
    }
}

// Whatever happens to the followed file, the view shows the follower's lines that pass the
// filter: appended lines, lines dropped past the cap, a character cut between two reads, and
// the next day's log at midnight.
TEST_F(LiveLogDialogTest, ViewStaysInStepWithTheFollower) {
    const QString tag = QStringLiteral("[DESKTOP_SYNC_SALES]");
    const QDate day(2026, 3, 9);
    // The clock lambda holds this variable by reference, so assigning to it in the midnight step
    // moves the time the follower sees.
    QDateTime now(day, QTime(23, 59));
    Clock::setForTests([&now] { return now; });
    const QString today = FileTalkerObserver::baseLogDir() + QLatin1Char('/') + logDailyFileName(day);
    const QString tomorrow = FileTalkerObserver::baseLogDir() + QLatin1Char('/') + logDailyFileName(day.addDays(1));
    struct Step {
        const char *name;
        std::function<void()> change;
        QString newest; // the newest shown line afterwards
        bool cleared;   // the view was emptied and built again
    };
    const std::vector<Step> steps = {
        {"crece", [&] { append(today, "nueva [DESKTOP_SYNC_SALES]\notra sin etiqueta\n"); },
         QStringLiteral("nueva [DESKTOP_SYNC_SALES]"), false},
        // "ñ" is C3 B1: the first read ends inside the character.
        {"carácter cortado", [&] { append(today, "a\xC3"); }, QStringLiteral("nueva [DESKTOP_SYNC_SALES]"), false},
        {"carácter completado", [&] { append(today, "\xB1o [desktop_sync_sales]\n"); },
         QStringLiteral("año [desktop_sync_sales]"), false},
        {"ráfaga sobre el tope", [&] { append(today, numberedLines(3000, 5000, "[DESKTOP_SYNC_SALES]")); },
         QStringLiteral("linea 7999 [DESKTOP_SYNC_SALES]"), false},
        {"mitad etiquetadas",
         [&] { append(today, numberedLines(8000, 1000, "[DESKTOP_SYNC_SALES]") + numberedLines(9000, 1000)); },
         QStringLiteral("linea 8999 [DESKTOP_SYNC_SALES]"), false},
        {"medianoche",
         [&] {
             append(tomorrow, "del día siguiente [DESKTOP_SYNC_SALES]\n");
             now = QDateTime(day.addDays(1), QTime(0, 0, 1));
         },
         QStringLiteral("del día siguiente [DESKTOP_SYNC_SALES]"), true},
    };
    // Written before the dialog opens, so these 3000 lines, 0 to 2999, come from the opening read
    // and not from a step.
    append(today, numberedLines(0, 3000, "[DESKTOP_SYNC_SALES]"));
    const auto dialog = open(tag, std::nullopt);
    dialog->show();
    expectInStep(*dialog, tag);
    EXPECT_EQ(dialog->model().visibleLines().size(), 3000);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // A new spy for each step, made before the change, so the count covers this step alone.
        QSignalSpy cleared(&dialog->model(), &LogViewModel::cleared);
        step.change();
        dialog->follower()->pollNow();
        expectInStep(*dialog, tag);
        EXPECT_EQ(dialog->model().visibleLines().back(), step.newest);
        EXPECT_EQ(cleared.size(), step.cleared ? 1 : 0);
        const QScrollBar *bar = dialog->view()->verticalScrollBar();
        EXPECT_EQ(bar->value(), bar->maximum()); // follows the newest line
    }
    // The follower has moved to the new day's file, not merely shown its line.
    EXPECT_EQ(dialog->follower()->openPath(), tomorrow);
}

// The follower's own timer brings a line written while the viewer is open.
TEST_F(LiveLogDialogTest, LineWrittenWhileOpenShowsUp) {
    append(m_path, "[INFO] al abrir\n");
    // Built directly because open() would set the poll interval to an hour. This test needs the
    // dialog's own 500 ms interval.
    auto dialog =
        std::make_unique<LiveLogDialog>(LiveLogOptions{QStringLiteral("Log"), std::nullopt, m_path}, m_snackbar);
    dialog->show();
    ASSERT_EQ(dialog->follower()->pollInterval(), 500);
    // The spy exists before the line is written, so the signal cannot be missed. wait() runs the
    // event loop that drives the timer and returns at the first signal; the 30 seconds are only an
    // upper limit.
    QSignalSpy published(dialog->follower(), &LogTailer::linesAdded);
    append(m_path, "[ERROR] escrita con el visor abierto\n");
    ASSERT_TRUE(published.wait(30000));
    EXPECT_EQ(shownLines(*dialog),
              (QStringList{QStringLiteral("[INFO] al abrir"), QStringLiteral("[ERROR] escrita con el visor abierto")}));
    EXPECT_EQ(shownColor(*dialog, 1), AppColors::errorColor);
}

TEST_F(LiveLogDialogTest, BodyIs400HighAndFollowsTheWindowWithinItsBounds) {
    struct Case {
        double textScale;
        int width;
    };
    // Scales 0.5625 and 1.0 share the width of 480, so smaller text does not narrow the body
    // further. Scale 2.0 gives 700 and 3.0 gives 820.
    const Case cases[] = {{0.5625, 480}, {1.0, 480}, {2.0, 700}, {3.0, 820}};
    for (const Case &c : cases)
        EXPECT_EQ(LiveLogDialog::bodyWidthFor(c.textScale), c.width) << c.textScale;
    append(m_path, "[INFO] uno\n");
    const auto dialog = open();
    dialog->show();
    // The width is computed from the text scale in force during the run, so the check holds
    // whatever that scale is.
    EXPECT_EQ(dialog->body()->size(),
              QSize(LiveLogDialog::bodyWidthFor(DesignScale::textScale()), LiveLogDialog::kBodyHeight));
}

// "Aceptar" closes with true, the close icon with no result; either way the follower stops.
TEST_F(LiveLogDialogTest, ClosingStopsTheFollower) {
    append(m_path, "[INFO] uno\n");
    struct Case {
        const char *name;
        std::function<void(LiveLogDialog &)> close;
        std::optional<bool> outcome;
    };
    const Case cases[] = {
        {"Aceptar", [](LiveLogDialog &d) { d.confirmButton()->click(); }, true},
        {"icono de cierre", [](LiveLogDialog &d) { d.closeButton()->click(); }, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto dialog = open();
        // Shown first, so that being hidden later is the effect of the button.
        dialog->show();
        EXPECT_EQ(dialog->confirmButton()->look().label, QStringLiteral("Aceptar"));
        EXPECT_EQ(dialog->cancelButton()->look().label, QStringLiteral("Copiar al portapapeles"));
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        // An outcome of nullopt keeps closing without an answer apart from an accepted true.
        EXPECT_EQ(dialog->outcome(), c.outcome);
        // The dialog is hidden but still owned by the test, so its follower can be asked for its
        // state after the close.
        EXPECT_TRUE(dialog->follower()->isDisposed());
        EXPECT_FALSE(dialog->follower()->isPolling());
    }
}

} // namespace
} // namespace corvane
