#include "program_under_test.h"

#include "support/platform_double.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

const QString kClosedFromTray = QStringLiteral("Programa cerrado desde la bandeja del sistema");

// The program signed in (a stored session the platform double accepts), so that it opens the
// shell, with or without a tray host on its display.
class TrayProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (m_display.name().isEmpty())
            GTEST_SKIP() << "Sin servidor X de pruebas: " << m_display.failure().toStdString();
        for (const char *tool : {"xdotool", "xwininfo", "trayer", "import"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " no está instalado";
        }
        ASSERT_TRUE(m_platform.isListening());
        m_platform.addUser({QStringLiteral("tienda@example.com"), QStringLiteral("Clave-1"), 7, 5, 3,
                            QStringLiteral("ADMIN"), QStringLiteral("tienda@example.com")});
        const QString token =
            m_platform.issueToken(QStringLiteral("tienda@example.com"), QDateTime::currentDateTimeUtc().addSecs(3600));
        m_program = std::make_unique<ProgramUnderTest>(m_display.name());
        m_program->writeSettings({QStringLiteral("urlApi=") + m_platform.baseUrl(), QStringLiteral("token=") + token,
                                  QStringLiteral("userId=7"), QStringLiteral("empresaId=5"),
                                  QStringLiteral("sucursalId=3"), QStringLiteral("username=tienda@example.com")});
    }
    void TearDown() override {
        for (QProcess *p : {m_app.get(), &m_trayer}) {
            if (p && p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
    }

    void startTrayHost() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.name());
        m_trayer.setProcessEnvironment(env);
        m_trayer.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                        QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                        QStringLiteral("28"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
        ASSERT_TRUE(m_trayer.waitForStarted(10000));
        ASSERT_TRUE(waitUntil([&] { return !trayPanel().isEmpty(); }, 20000)) << "trayer shows no panel";
    }
    QString trayPanel() const {
        return m_program->run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                          QStringLiteral("--name"), QStringLiteral("^panel$")});
    }
    // The centre of the first icon the tray host holds, or none.
    std::optional<QPoint> trayIcon() const {
        const QString panel = trayPanel().section(QLatin1Char('\n'), 0, 0);
        const QString tree =
            m_program->run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), panel});
        static const QRegularExpression child(
            QStringLiteral("^\\s+0x[0-9a-f]+ .*?(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)$"));
        for (const QString &line : tree.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = child.match(line);
            if (m.hasMatch() && m.captured(1).toInt() >= 8 && m.captured(2).toInt() >= 8)
                return QPoint(m.captured(3).toInt() + m.captured(1).toInt() / 2,
                              m.captured(4).toInt() + m.captured(2).toInt() / 2);
        }
        return std::nullopt;
    }
    void click(const QPoint &at, int button) const {
        m_program->run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                        QStringLiteral("click"), QString::number(button)});
    }
    // Opens the tray menu with a right click on the icon and clicks its item (0 or 1).
    void chooseFromTrayMenu(const QPoint &icon, int item) {
        const QStringList before = m_program->visibleProgramWindows();
        QString menu;
        auto opened = [&] {
            for (const QString &w : m_program->visibleProgramWindows()) {
                if (!before.contains(w) && !m_program->geometry(w).isEmpty())
                    menu = w;
            }
            return !menu.isEmpty();
        };
        // A click that reaches the icon while the host is still placing it is lost: one more try.
        for (int attempt = 0; attempt < 2 && menu.isEmpty(); ++attempt) {
            click(icon, 3);
            waitUntil(opened, 10000);
        }
        ASSERT_FALSE(menu.isEmpty()) << "the tray menu did not open";
        const QRect r = m_program->geometry(menu);
        // Two items of equal height: the first in the upper half, the second in the lower.
        click(QPoint(r.center().x(), r.top() + r.height() * (1 + 2 * item) / 4), 1);
    }
    // The colour of one pixel of a window, as ImageMagick names it ("#1E345C").
    QString pixel(const QString &window, int x, int y) const {
        const QString out = m_program->run(QStringLiteral("import"),
                                           {QStringLiteral("-window"), window, QStringLiteral("-crop"),
                                            QStringLiteral("1x1+%1+%2").arg(x).arg(y), QStringLiteral("-depth"),
                                            QStringLiteral("8"), QStringLiteral("txt:-")});
        static const QRegularExpression hex(QStringLiteral("#[0-9A-F]{6}"));
        return hex.match(out).captured(0);
    }
    // Started, and the shell on show: its rail fills the window's left edge.
    void startSignedIn() {
        m_app = m_program->start();
        ASSERT_TRUE(waitUntil([&] { return !m_program->programWindows().isEmpty(); }, 60000)) << "no window";
        m_window = m_program->programWindows().value(0);
        ASSERT_TRUE(waitUntil([&] { return pixel(m_window, 20, 400) == QStringLiteral("#1E345C"); }, 60000))
            << "the shell did not open; log: " << m_program->logText().toStdString();
    }

    XDisplay m_display;
    PlatformDouble m_platform;
    std::unique_ptr<ProgramUnderTest> m_program;
    std::unique_ptr<QProcess> m_app;
    QProcess m_trayer;
    QString m_window;
};

// With a tray host: closing hides the window, "Mostrar app" brings it back to the front,
// "Salir" ends the program with its last log line written.
TEST_F(TrayProcessTest, TrayMenuShowsTheWindowAndEndsTheProgram) {
    startTrayHost();
    startSignedIn();
    std::optional<QPoint> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = trayIcon()).has_value(); }, 60000))
        << "the shell put no icon in the tray; log: " << m_program->logText().toStdString();

    // Asked again when a request went unanswered (a loaded machine can take its time).
    bool hidden = false;
    for (int attempt = 0; attempt < 3 && !hidden; ++attempt) {
        ASSERT_TRUE(m_program->requestClose(m_window));
        hidden = waitUntil([&] { return !m_program->programWindows().contains(m_window); }, 10000);
    }
    ASSERT_TRUE(hidden) << "the window stayed";
    EXPECT_EQ(m_app->state(), QProcess::Running);

    chooseFromTrayMenu(*icon, 0);
    ASSERT_TRUE(waitUntil([&] { return m_program->programWindows().contains(m_window); }, 10000))
        << "\"Mostrar app\" did not show the window";
    EXPECT_TRUE(waitUntil([&] { return m_program->focusedWindow() == m_window; }, 10000));

    chooseFromTrayMenu(*icon, 1);
    ASSERT_TRUE(m_app->waitForFinished(30000)) << "\"Salir\" did not end the program";
    EXPECT_EQ(m_app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app->exitCode(), 0);
    EXPECT_TRUE(m_program->logText().contains(kClosedFromTray)) << m_program->logText().toStdString();
}

// Without a tray the hidden window could not come back: closing it ends the program.
TEST_F(TrayProcessTest, WithoutATrayClosingEndsTheProgram) {
    startSignedIn();
    bool ended = false;
    for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
        ASSERT_TRUE(m_program->requestClose(m_window));
        ended = m_app->waitForFinished(15000);
    }
    ASSERT_TRUE(ended) << "the window was hidden with no way back; visible: "
                       << m_program->programWindows().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m_app->exitCode(), 0);
}

} // namespace
} // namespace corvane::test
