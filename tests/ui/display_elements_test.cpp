/*
 * Exercises the display widgets of the kit by building each one, driving it with events or
 * settings, and reading its colours, labels, sizes or state. Many checks depend on the applied
 * theme, so tests that compare both modes apply a theme before they build the widget. The popover,
 * fade and image tests need a running event loop and wait for a signal or condition with a time
 * limit. The image tests talk to a local loopback server and use a temporary cache directory.
 */
#include "support/loopback_server.h"
#include "support/scoped_preferences.h"
#include "support/temp_dir.h"

#include "core/async/pauses.h"
#include "core/preferences/preference_keys.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/blocked_widget.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/item_row.h"
#include "ui/kit/message_error_scroll.h"
#include "ui/kit/safe_network_image.h"
#include "ui/kit/section_container.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/kit/tools_ui.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"

#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Starts each test with pauses scaled to 0, the light theme and its own ScopedPreferences, which
// the fade test needs because it writes a preference.
class DisplayElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Pauses::setScaleForTests(0);
        AppTheme::instance().apply(false);
    }
    // The scale is static state, so a 0 left behind would also apply to later tests in the same
    // process.
    void TearDown() override { Pauses::setScaleForTests(1); }

    test::ScopedPreferences m_preferences;
};

TEST_F(DisplayElementsTest, OutlineIconsByCodePointAllDraw) {
    // Both ends are included, and each code in between must map to an icon, so the range may have
    // no holes.
    for (char32_t code = OutlineIcons::kFirst; code <= OutlineIcons::kLast; ++code) {
        const auto icon = OutlineIcons::fromCodePoint(code);
        // An ASSERT, because the following lines dereference the icon.
        ASSERT_TRUE(icon.has_value()) << std::hex << static_cast<unsigned>(code);
        EXPECT_EQ(OutlineIcons::codePoint(*icon), code);
        const QImage image = OutlineIcons::pixmap(*icon, 24, Qt::black).toImage();
        // Counts the pixels that are clearly painted, with alpha above 100. An icon that draws
        // nothing leaves the pixmap transparent and fails the check for more than 8.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 100 ? 1 : 0;
        EXPECT_GT(ink, 8) << std::hex << static_cast<unsigned>(code);
    }
    // One step past either end must give no icon, which pins the limits of the range.
    EXPECT_FALSE(OutlineIcons::fromCodePoint(OutlineIcons::kFirst - 1).has_value());
    EXPECT_FALSE(OutlineIcons::fromCodePoint(OutlineIcons::kLast + 1).has_value());
}

TEST_F(DisplayElementsTest, StatusIndicatorAndTagChip) {
    std::unique_ptr<StatusIndicator> bare(ToolsUi::statusIndicator(AppColors::successColor));
    EXPECT_EQ(bare->label(), nullptr);
    // The tooltip is looked up on the child widget, not on the indicator itself.
    EXPECT_TRUE(bare->findChild<QWidget *>()->toolTip().isEmpty());
    // With no foreground given, the outline falls back to the theme's icon colour; the labelled
    // case below shows a given foreground taking its place.
    EXPECT_EQ(bare->outline(), AppTheme::current().iconColor);
    std::unique_ptr<StatusIndicator> compact(
        ToolsUi::statusIndicator(AppColors::errorColor, {.compact = true, .text = QStringLiteral("Eliminado")}));
    // In compact mode the text moves from the label to the tooltip, so no label may exist.
    EXPECT_EQ(compact->label(), nullptr);
    EXPECT_EQ(compact->findChild<QWidget *>()->toolTip(), QStringLiteral("Eliminado"));
    std::unique_ptr<StatusIndicator> labelled(ToolsUi::statusIndicator(
        AppColors::buttonPrimary, {.foregroundColor = AppColors::canvasColor, .text = QStringLiteral("Nuevo")}));
    ASSERT_NE(labelled->label(), nullptr);
    EXPECT_EQ(labelled->label()->text(), QStringLiteral("Nuevo"));
    EXPECT_EQ(labelled->label()->effectiveColor(), AppColors::canvasColor);
    EXPECT_EQ(labelled->outline(), AppColors::canvasColor);

    struct Case {
        bool dark;
        QRgb fill;
        QRgb foreground;
        std::optional<QRgb> outline;
    };
    // Both texts derive from the base 0xFF9AD92A: darkened by 0.25 it gives 0xFF4F7014 for the
    // light theme, and lightened by 0.45 it gives 0xFFF6FCED for the dark one. The dark fill is
    // the same base with alpha 0x80, about half.
    const Case cases[] = {
        {false, 0xFF9AD92A, 0xFF4F7014, std::nullopt},
        {true, 0x809AD92A, 0xFFF6FCED, 0xFF7CB11F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        AppTheme::instance().apply(c.dark);
        std::unique_ptr<ItemMedal> medal(ToolsUi::itemMedal(QStringLiteral("Oferta")));
        EXPECT_EQ(medal->fill().rgba(), c.fill);
        EXPECT_EQ(medal->foreground().rgba(), c.foreground);
        EXPECT_EQ(medal->outline().has_value(), c.outline.has_value());
        if (c.outline) {
            EXPECT_EQ(medal->outline()->rgba(), *c.outline);
        }
    }
}

TEST_F(DisplayElementsTest, BlockedWrapperSwallowsInput) {
    int clicks = 0;
    auto *button = new QPushButton(QStringLiteral("Guardar"));
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    std::unique_ptr<BlockedWidget> blocked(ToolsUi::blockedWidget(true, button));
    blocked->resize(200, 40);
    blocked->show();
    EXPECT_DOUBLE_EQ(blocked->opacity(), 0.6);
    // The click is aimed at the button and not at the wrapper, so blocking has to stop events that
    // target the child directly.
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    // While blocked, the button must also drop out of the focus chain, or Tab could still reach
    // it. Unblocking has to give it a focus policy again.
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    blocked->setBlocked(false);
    EXPECT_DOUBLE_EQ(blocked->opacity(), 1.0);
    EXPECT_NE(button->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(DisplayElementsTest, ListRowsByTheirLines) {
    struct Case {
        const char *name;
        QString title;
        QString detail;
        bool titleLine;
        // Lines the key text may use: one when title and detail are both present, otherwise two,
        // since there is room left over.
        int keyLines;
    };
    const Case cases[] = {
        {"no title: the key line takes two lines", QString(), QStringLiteral("detalle"), false, 2},
        {"title and detail: one key line", QStringLiteral("Artículo"), QStringLiteral("detalle"), true, 1},
        {"title without detail: two key lines", QStringLiteral("Artículo"), QString(), true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int taps = 0;
        std::unique_ptr<ItemRowCard> row(ItemRow::itemRowCheckList(
            nullptr, AppColors::buttonSecondary, QStringLiteral("SKU-1"), c.detail, OutlineIcon::tag, c.title,
            {.customItems = {{OutlineIcon::edit, QStringLiteral("Editar"), [&taps] { ++taps; }}}}));
        EXPECT_EQ(row->titleLabel() != nullptr, c.titleLine);
        EXPECT_EQ(row->keyLabel()->appText().maxLines, c.keyLines);
        EXPECT_EQ(row->detailLabel() != nullptr, !c.detail.isEmpty());
        // The same in each row: the lines share a fixed height and do not make the card grow.
        EXPECT_EQ(row->height(), 88);
        // Passing customItems makes the trailing widget a menu button. The cast gives null for any
        // other kind of widget, which the ASSERT catches before it is used.
        auto *menuButton = qobject_cast<QToolButton *>(row->trailing());
        ASSERT_NE(menuButton, nullptr);
        EXPECT_EQ(menuButton->toolTip(), QStringLiteral("Opciones"));
        ASSERT_EQ(menuButton->menu()->actions().size(), 1);
        // Triggers the entry directly, so the menu does not have to be popped up on screen.
        menuButton->menu()->actions().first()->trigger();
        EXPECT_EQ(taps, 1);
    }
    // Colours by theme: full fill and bias 0 in the light theme, half fill and bias 110 in the dark.
    for (const bool dark : {false, true}) {
        AppTheme::instance().apply(dark);
        std::unique_ptr<ItemRowCard> row(ItemRow::itemRowCheckList(
            nullptr, AppColors::buttonPrimary, QStringLiteral("k"), QString(), OutlineIcon::tag, QString()));
        // Half of 255 is 127.5, which becomes 128.
        EXPECT_EQ(row->fill().alpha(), dark ? 128 : 255);
        // buttonPrimary has brightness 187. In the light theme that is above the limit of 130, so
        // the text is black87; in the dark theme 187 - 110 = 77 gives white.
        EXPECT_EQ(row->textColor(), ColorsHelpers::contrastColor(AppColors::buttonPrimary, dark ? 110 : 0));
    }
    auto *trailing = new QLabel(QStringLiteral("x"));
    std::unique_ptr<ItemRowCard> custom(ItemRow::itemRowCheckList(
        nullptr, Qt::white, QStringLiteral("k"), QString(), OutlineIcon::tag, QString(), {.trailingWidget = trailing}));
    // A given trailing widget is used as it is, so the same pointer comes back.
    EXPECT_EQ(custom->trailing(), trailing);
}

TEST_F(DisplayElementsTest, SectionsAndProgressCards) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::instance().apply(dark);
        SectionContainer onlyChildren({.children = {new QLabel(QStringLiteral("a"))}});
        EXPECT_FALSE(onlyChildren.hasHeader());
        EXPECT_TRUE(onlyChildren.hasBody());
        // The reverse of the buttons, whose outline is 2 wide in the dark theme and 0 in the light
        // one.
        EXPECT_EQ(onlyChildren.outlineWidth(), dark ? 0 : 2);
        EXPECT_EQ(onlyChildren.fill(), AppTheme::current().cardColor);
        SectionContainer headerOnly({.title = QStringLiteral("Conexión"), .description = QStringLiteral("Datos")});
        EXPECT_TRUE(headerOnly.hasHeader());
        EXPECT_FALSE(headerOnly.hasBody());
        EXPECT_DOUBLE_EQ(headerOnly.titleLabel()->appText().size, 18); // card title
        SectionContainer section({.title = QStringLiteral("Conexión"), .sectionStyle = true});
        EXPECT_DOUBLE_EQ(section.titleLabel()->appText().size, 15.5);
        // A description that was not given creates no label at all, so callers have to check for
        // null.
        EXPECT_EQ(section.descriptionLabel(), nullptr);
    }
    TempleProgressIndicator bare;
    EXPECT_EQ(bare.card()->width(), 65);
    EXPECT_EQ(bare.textLabel(), nullptr);
    TempleProgressIndicator withText(QStringLiteral("Migrando base de datos...\nPor favor espera"));
    EXPECT_EQ(withText.card()->width(), 150);
    ASSERT_NE(withText.textLabel(), nullptr);
    EXPECT_EQ(withText.textLabel()->appText().alignment, Qt::AlignHCenter);
}

TEST_F(DisplayElementsTest, EntryFadeFollowsTheAnimationSetting) {
    for (const bool animate : {true, false}) {
        SCOPED_TRACE(animate ? "animations on" : "animations off");
        // Written before the entry is built, because the checks right after construction already
        // depend on it.
        PreferenceStore::instance().writeBool(PreferenceKeys::applyAnimations, animate);
        AnimatedEntry entry(new QLabel(QStringLiteral("hola")), AnimationType::fadeIn, 150ms);
        EXPECT_EQ(entry.animates(), animate);
        // An animated entry starts invisible, so its first paint does not flash the full content
        // before the fade. With animations off it is opaque and finished from the start.
        EXPECT_DOUBLE_EQ(entry.opacity(), animate ? 0.0 : 1.0);
        EXPECT_EQ(entry.isFinished(), !animate);
        entry.show();
        if (animate) {
            QSignalSpy finished(&entry, &AnimatedEntry::finished);
            // The fade advances in the event loop, which wait() runs. 2000 ms is an upper limit
            // for a 150 ms animation, not a delay.
            EXPECT_TRUE(finished.wait(2000));
        }
        EXPECT_DOUBLE_EQ(entry.opacity(), 1.0);
        EXPECT_TRUE(entry.isFinished());
    }
    MessageErrorScroll notice(QStringLiteral("Error al cargar los artículos"), QStringLiteral("Algo ha salido mal"));
    // No icon was passed here, so this is the default; the second notice shows that a given icon
    // replaces it.
    EXPECT_EQ(notice.icon(), OutlineIcon::warning);
    EXPECT_EQ(notice.titleLabel()->text(), QStringLiteral("Error al cargar los artículos"));
    EXPECT_EQ(notice.messageLabel()->appText().alignment, Qt::AlignHCenter);
    MessageErrorScroll own(QStringLiteral("Base de Datos no configurada"), QString(), OutlineIcon::database);
    EXPECT_EQ(own.icon(), OutlineIcon::database);
}

TEST_F(DisplayElementsTest, PopoverSideAndClosing) {
    struct Case {
        int height;
        int top;
        PopoverPanel::Direction expected;
    };
    using D = PopoverPanel::Direction;
    // The panel goes above when the window is 500 high or less, or when the button's top lies
    // below the middle. In a window of 1000, 600 gives above but exactly 500 gives below; in one
    // of 501, 251 is past 250.5 and gives above.
    const Case cases[] = {
        {1000, 600, D::above}, {1000, 500, D::below}, {1000, 100, D::below},
        {501, 251, D::above},  {500, 10, D::above},   {300, 0, D::above},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PopoverPanel::directionFor(c.height, c.top), c.expected) << c.height << " " << c.top;

    QWidget window;
    window.resize(800, 400); // 500 or less: always above
    auto *layout = new QVBoxLayout(&window);
    // Counts the calls of the content factory, which should run on the first opening only.
    int built = 0;
    auto *tooltip = new ButtonTooltip(
        [&built](PopoverPanel &panel) {
            ++built;
            auto *button = new QPushButton(QStringLiteral("Cerrar"));
            QObject::connect(button, &QPushButton::clicked, &panel, &QWidget::hide);
            return button;
        },
        OutlineIcon::help);
    // At the top left a taller window would put the panel below, so the expected "above" can come
    // only from the height rule.
    layout->addWidget(tooltip, 0, Qt::AlignTop | Qt::AlignLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(tooltip, Qt::LeftButton);
    EXPECT_EQ(tooltip->direction(), D::above);
    ASSERT_NE(tooltip->panel(), nullptr);
    // Waits for the panel, since it need not be open as soon as the click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip->isOpen(); }, 2000));
    EXPECT_EQ(built, 1);
    // Escape hides the panel and is consumed: the window sees no key.
    class KeyCounter : public QObject {
    public:
        int keys = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::KeyPress)
                ++keys;
            // Returning false lets the event go on to the window, so counting does not change what
            // is being tested.
            return false;
        }
    } counter;
    window.installEventFilter(&counter);
    // Qt passes a key event that a widget ignores on to its parent, so an Escape the panel did not
    // accept could reach the window and be counted.
    QTest::keyClick(tooltip->panel(), Qt::Key_Escape);
    EXPECT_FALSE(tooltip->isOpen());
    // Opened again, the same content is shown; its own button closes it.
    tooltip->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tooltip->isOpen(); }, 2000));
    EXPECT_EQ(built, 1);
    // This is the button made by the factory above; its clicked signal is connected to the panel's
    // hide().
    tooltip->panel()->findChild<QPushButton *>()->click();
    EXPECT_FALSE(tooltip->isOpen());
    // Checked at the end so that it covers both ways of closing.
    EXPECT_EQ(counter.keys, 0);
}

TEST_F(DisplayElementsTest, NetworkImageLoadsOrFallsBack) {
    // A fresh directory, so an image cached by an earlier run cannot take the place of a request.
    test::TempDir cache;
    SafeNetworkImage::setCacheDirectory(cache.path());
    test::LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    // Twice as wide as high, so that the loaded size shows the proportions are kept: at width 150
    // the height is 150 * 20 / 40 = 75.
    QImage png(40, 20, QImage::Format_ARGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    server.on("GET", QStringLiteral("/ok.png"),
              [bytes](const test::RecordedRequest &) { return test::LoopbackReply::text(bytes, 200, "image/png"); });
    // The status and content type say success, but the body is no image. The fallback must
    // therefore also cover data that cannot be decoded, not just failed replies.
    server.on("GET", QStringLiteral("/broken.png"), [](const test::RecordedRequest &) {
        return test::LoopbackReply::text("not an image", 200, "image/png");
    });
    const QString fallback = cache.file(QStringLiteral("fallback.png"));
    QImage(10, 10, QImage::Format_ARGB32).save(fallback, "PNG");

    struct Case {
        const char *name;
        QString address;
        // False for addresses that are turned down before any network access; these go straight to
        // the fallback in the constructor.
        bool requested;
        SafeNetworkImage::State state;
        QSize size;
    };
    const Case cases[] = {
        {"empty address: no request", QString(), false, SafeNetworkImage::State::fallback, {150, 150}},
        {"blank address: no request", QStringLiteral("  "), false, SafeNetworkImage::State::fallback, {150, 150}},
        {"not a web address",
         QStringLiteral("file:///etc/passwd"),
         false,
         SafeNetworkImage::State::fallback,
         {150, 150}},
        {"loads", server.url(QStringLiteral("ok.png")).toString(), true, SafeNetworkImage::State::loaded, {150, 75}},
        {"not found",
         server.url(QStringLiteral("missing.png")).toString(),
         true,
         SafeNetworkImage::State::fallback,
         {150, 150}},
        {"unreadable",
         server.url(QStringLiteral("broken.png")).toString(),
         true,
         SafeNetworkImage::State::fallback,
         {150, 150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one server, so requests from an earlier row would spoil the check that
        // none was sent.
        server.clearRequests();
        SafeNetworkImage image(c.address, fallback, 150);
        EXPECT_EQ(image.requested(), c.requested);
        if (c.requested) {
            // Right after construction the reply has not been processed, since that takes the
            // event loop. The spy can therefore be attached afterwards and still catch the change.
            EXPECT_EQ(image.state(), SafeNetworkImage::State::loading);
            // While loading, the widget asks for a small fixed size; the final size comes with the
            // state change.
            EXPECT_EQ(image.sizeHint(), QSize(33, 33));
            QSignalSpy changed(&image, &SafeNetworkImage::stateChanged);
            ASSERT_TRUE(changed.wait(5000));
        } else {
            EXPECT_TRUE(server.requests().isEmpty());
        }
        EXPECT_EQ(image.state(), c.state);
        EXPECT_EQ(image.sizeHint(), c.size);
    }
}

// The article placeholder is bundled: a missing or failing image shows it, not the drawn
// stand-in for an unreadable fallback.
TEST_F(DisplayElementsTest, NetworkImageFallsBackToTheBundledArticleIcon) {
    const QString bundled = QStringLiteral(":/images/icon_article.png");
    const QImage icon(bundled);
    // Without this check a resource that failed to load would leave nothing to compare the pixels
    // with.
    ASSERT_FALSE(icon.isNull());
    test::TempDir cache;
    SafeNetworkImage::setCacheDirectory(cache.path());
    test::LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    for (const QString &address : {QString(), server.url(QStringLiteral("missing.png")).toString()}) {
        SCOPED_TRACE(address.toStdString());
        SafeNetworkImage image(address, bundled, 150);
        // The empty address sends no request and is already in the fallback state, so waiting for
        // a change there would time out.
        if (image.requested()) {
            QSignalSpy changed(&image, &SafeNetworkImage::stateChanged);
            ASSERT_TRUE(changed.wait(5000));
        }
        ASSERT_EQ(image.state(), SafeNetworkImage::State::fallback);
        image.resize(image.sizeHint());
        EXPECT_EQ(image.size(), QSize(150, 150));
        // grab() renders the widget without showing it, at the size set just above.
        const QImage shown = image.grab().toImage();
        // The parcel's front and the tile's corner, as the icon has them.
        for (const QPointF &at : {QPointF(0.35, 0.6), QPointF(0.75, 0.6), QPointF(0.1, 0.1)}) {
            // The points are fractions, so the same spot can be read from two images of different
            // size: 0.1 becomes x = 15 in a 150 wide image.
            const QColor want = icon.pixelColor(int(at.x() * icon.width()), int(at.y() * icon.height()));
            const QColor got = shown.pixelColor(int(at.x() * shown.width()), int(at.y() * shown.height()));
            // Adds up the differences of the three channels and allows 24 in total, about 8 per
            // channel, because scaling the icon shifts colours slightly.
            EXPECT_LE(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                          std::abs(want.blue() - got.blue()),
                      24)
                << want.name().toStdString() << " " << got.name().toStdString();
        }
    }
}

} // namespace
} // namespace corvane
