/*
 * Checks the pop-up messages in two ways: layout functions are called with tables of values, and a
 * live overlay is fed three messages through the context's message service. The overlay shows one
 * message and queues the rest, moving on when its time runs out or it is dismissed. A signal spy
 * records the order of display.
 */
#include "window_fixture.h"

#include "ui/messages/snack_bar_overlay.h"
#include "ui/theme/colors_helpers.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>

namespace corvane::test {
namespace {

TEST(SnackBarOverlayLayout, WidthFollowsTheWindowWithinBounds) {
    // Between the bounds of 500 and 700 the width fits 5/24 of the window: 3000 gives 625 and 3360
    // reaches 700. The 384 row shows that the lower bound holds even when the window is narrower
    // than the message.
    const QList<std::pair<int, int>> widths = {{384, 500},  {960, 500},  {1920, 500}, {2400, 500},
                                               {3000, 625}, {3360, 700}, {5000, 700}};
    for (const auto &[window, expected] : widths)
        EXPECT_EQ(SnackBarOverlay::widthFor(window), expected) << window;
}

TEST(SnackBarOverlayLayout, ForegroundByBrightnessAndTheme) {
    struct Case {
        SnackBarType type;
        int brightness;
        bool whiteInLight;
        bool whiteInDark;
    };
    const QList<Case> cases = {
        {SnackBarType::alert, 186, false, true},
        {SnackBarType::danger, 113, true, true},
    };
    for (const Case &c : cases) {
        const QColor background = ColorsHelpers::getColorNavbar(c.type);
        EXPECT_EQ(ColorsHelpers::perceivedBrightness(background), c.brightness);
        EXPECT_EQ(ColorsHelpers::contrastColor(background, 0) == QColor(Qt::white), c.whiteInLight);
        // With 0, brightness 113 gets white and 186 does not; with 60 both do, so the second
        // argument shifts the choice towards white.
        EXPECT_EQ(ColorsHelpers::contrastColor(background, 60) == QColor(Qt::white), c.whiteInDark);
    }
}

TEST(SnackBarOverlayLayout, LongTextIsCutToItsLines) {
    QFont font;
    font.setPixelSize(13);
    // Has to overflow 4 lines at 300 pixels, or the exact line count and the closing ellipsis
    // would not hold.
    const QString text = QStringLiteral("palabra ").repeated(80).trimmed();
    const QList<int> limits = {1, 2, 4};
    for (int lines : limits) {
        const QString cut = SnackBarOverlay::elideToLines(text, font, 300, lines);
        EXPECT_EQ(cut.count(QLatin1Char('\n')) + 1, lines);
        EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    }
    EXPECT_EQ(SnackBarOverlay::elideToLines(QStringLiteral("corto"), font, 300, 2), QStringLiteral("corto"));
}

class SnackBarOverlayTest : public WindowTest {};

TEST_F(SnackBarOverlayTest, OneAtATimeInOrderEachForItsTimeAndAboveADialog) {
    // The fixture's scale of 0 would leave the messages no time on screen.
    Pauses::setScaleForTests(0.05); // 3 s become 150 ms
    QWidget window;
    window.resize(1080, 720);
    window.show();
    SnackBarOverlay overlay(&window);
    context().messages().setMessenger(&overlay);
    QSignalSpy shown(&overlay, &SnackBarOverlay::messageShown);
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();

    context().messages().showCustomSnackBar(QStringLiteral("uno"), true);
    context().messages().danger(QStringLiteral("dos"));
    context().messages().success(QStringLiteral("tres"));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(overlay.current()->text, QStringLiteral("uno"));
    EXPECT_EQ(overlay.waiting(), 2);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(overlay.width(), 500);

    overlay.dismiss(); // the close button: the next one at once
    EXPECT_EQ(overlay.current()->text, QStringLiteral("dos"));
    ASSERT_TRUE(waitFor([&] { return !overlay.current().has_value(); }));
    EXPECT_FALSE(overlay.isVisible());
    QStringList order;
    for (const QList<QVariant> &args : shown)
        order.append(args.first().value<UserMessage>().text);
    EXPECT_EQ(order, (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}));
    // The overlay is local while the context lives until teardown, so the pointer is withdrawn
    // before it can dangle.
    context().messages().setMessenger(nullptr);
}

} // namespace
} // namespace corvane::test
