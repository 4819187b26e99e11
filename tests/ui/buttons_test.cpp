/*
 * Checks two things: how button options and a theme resolve into a ButtonLook, and how real button
 * widgets then treat presses and sizes. The look tests need no widget. Options, written by hand or
 * built by the derived factories, go through resolvePrimaryButton with an explicit ThemeData, and
 * the returned fields are compared with table rows. The press and busy-size tests build real
 * buttons and first set the shared AppTheme to light, because buttonPrimary is handed no theme.
 */
#include "ui/kit/buttons.h"
#include "ui/kit/selectable_button.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
// QRgb is laid out as 0xAARRGGBB, so the leading byte is the alpha: 0xDD is 221 of 255, about 87 %
// opaque.
constexpr QRgb kBlack87 = 0xDD000000;
constexpr QRgb kTransparent = 0x00000000;
constexpr QRgb kGreen = 0xFF9AD92A;

// One row per state of buttonPrimary, checked in both themes.
struct PrimaryCase {
    // Goes into SCOPED_TRACE, so a failing check names its row.
    const char *name;
    PrimaryButtonOptions options;
    // Given to the resolver as a plain flag. A false value dims the button like a disabled one,
    // but does not bring up the block icon.
    bool hasAction;
    // expected, light then dark
    QRgb fill[2];
    QRgb foreground[2];
    // 0.6 in the three rows that cannot be pressed and 1.0 in the others, the busy ones included.
    double opacity;
    bool pressable;
    // A busy look stays pressable and absorbs the input instead, so the busy rows expect both
    // flags to be true. Treating busy as not pressable would also dim it to 0.6.
    bool absorbs;
    bool iconSlot;
    // Compared only when iconSlot is true; in the other rows the value is a filler that no check
    // reads.
    OutlineIcon slotIcon;
    bool spinner;
    bool label;
    // Compared when a label or a spinner is shown. The compact busy row therefore checks "Espere"
    // although its label is hidden, while the text in the idle compact rows is not compared.
    const char *labelText;
    const char *tooltip;
};

TEST(ButtonsTest, PrimaryButtonStatesInBothThemes) {
    // Rows without forceColor lose their fill in the dark theme and get white text. The last two
    // rows set forceColor and keep the same fill and text colour in both themes.
    const PrimaryCase cases[] = {
        {"enabled with icon and text",
         {.text = QStringLiteral("Guardar"), .icon = OutlineIcon::check},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         false,
         true,
         OutlineIcon::check,
         false,
         true,
         "Guardar",
         ""},
        {"no press action",
         {.text = QStringLiteral("Guardar")},
         false,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         0.6,
         false,
         false,
         false,
         OutlineIcon::block,
         false,
         true,
         "Guardar",
         ""},
        {"disabled without icon shows the unavailable icon",
         {.text = QStringLiteral("Guardar"), .enable = false},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         0.6,
         false,
         false,
         true,
         OutlineIcon::block,
         false,
         true,
         "Guardar",
         ""},
        {"disabled with icon still shows the unavailable icon",
         {.text = QStringLiteral("Guardar"), .icon = OutlineIcon::sync, .enable = false},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         0.6,
         false,
         false,
         true,
         OutlineIcon::block,
         false,
         true,
         "Guardar",
         ""},
        {"busy with text",
         {.text = QStringLiteral("Guardar"), .icon = OutlineIcon::check, .isLoading = true},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         true,
         false,
         OutlineIcon::check,
         true,
         true,
         "Espere",
         ""},
        {"busy with its own message",
         {.text = QStringLiteral("Guardar"), .isLoading = true, .messageLoading = QStringLiteral("Guardando")},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         true,
         false,
         OutlineIcon::block,
         true,
         true,
         "Guardando",
         ""},
        {"busy without text shows only its padding",
         {.icon = OutlineIcon::check, .isLoading = true},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         true,
         false,
         OutlineIcon::check,
         false,
         false,
         "",
         ""},
        {"compact with text: icon and tooltip",
         {.text = QStringLiteral("Sincronizar"),
          .icon = OutlineIcon::sync,
          .compact = true,
          .tooltip = QStringLiteral("otro")},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         false,
         true,
         OutlineIcon::sync,
         false,
         false,
         "Sincronizar",
         "Sincronizar"},
        {"compact without text keeps its tooltip",
         {.icon = OutlineIcon::sync, .compact = true, .tooltip = QStringLiteral("Sincronizar")},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         false,
         true,
         OutlineIcon::sync,
         false,
         false,
         "",
         "Sincronizar"},
        {"compact and busy: spinner, no label",
         {.text = QStringLiteral("Sincronizar"), .isLoading = true, .compact = true},
         true,
         {kGreen, kTransparent},
         {kBlack87, kWhite},
         1.0,
         true,
         true,
         false,
         OutlineIcon::block,
         true,
         false,
         "Espere",
         "Sincronizar"},
        {"forced dark fill, dark text fill",
         {.text = QStringLiteral("Entrar"), .backgroundColor = AppColors::canvasColor, .forceColor = true},
         true,
         {0xFF1E345C, 0xFF1E345C},
         {kWhite, kWhite},
         1.0,
         true,
         false,
         false,
         OutlineIcon::block,
         false,
         true,
         "Entrar",
         ""},
        {"whitish fill keeps its text colour in the dark theme",
         {.text = QStringLiteral("Entrar"),
          .backgroundColor = QColor(Qt::white),
          .forceColor = true,
          .colorText = AppColors::canvasColor},
         true,
         {kWhite, kWhite},
         {0xFF1E345C, 0xFF1E345C},
         1.0,
         true,
         false,
         false,
         OutlineIcon::block,
         false,
         true,
         "Entrar",
         ""},
    };
    for (const bool dark : {false, true}) {
        const ThemeData theme = Themes::forMode(dark);
        // Index into the two-element fill and foreground arrays.
        const int t = dark ? 1 : 0;
        for (const PrimaryCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " (dark)" : " (light)"));
            const ButtonLook look = resolvePrimaryButton(c.options, c.hasAction, theme);
            // Compared through rgba() because QColor equality also looks at the colour spec and
            // the 16-bit components, so two colours with equal 8-bit channels can still differ.
            EXPECT_EQ(look.fill.rgba(), c.fill[t]);
            EXPECT_EQ(look.foreground.rgba(), c.foreground[t]);
            EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
            EXPECT_EQ(look.pressable, c.pressable);
            EXPECT_EQ(look.absorbsInput, c.absorbs);
            EXPECT_EQ(look.showIconSlot, c.iconSlot);
            if (c.iconSlot) {
                EXPECT_EQ(look.iconInSlot, c.slotIcon);
            }
            EXPECT_EQ(look.showSpinner, c.spinner);
            EXPECT_EQ(look.showLabel, c.label);
            if (c.label || c.spinner) {
                EXPECT_EQ(look.label.toStdString(), c.labelText);
            }
            EXPECT_EQ(look.tooltip.toStdString(), c.tooltip);
            // Outline: 2 px in the dark theme, a hairline in the light one.
            EXPECT_DOUBLE_EQ(look.outlineWidth, dark ? 2 : 0);
            // In the light theme the spinner contrasts with the row's background, or with the card
            // colour if the row sets none, using bias 80. For the white fill that means 255 - 80 =
            // 175, which is not below 130, so the spinner is black87.
            EXPECT_EQ(
                look.spinnerColor.rgba(),
                dark ? kWhite
                     : ColorsHelpers::contrastColor(c.options.backgroundColor.value_or(theme.cardColor), 80).rgba());
            // Gaps: the icon's only before a shown label; 10 after the spinner only with a label.
            EXPECT_DOUBLE_EQ(look.gapAfterIcon, c.iconSlot && c.label ? 6 : 0);
            // The compact busy row shows a spinner without a label, so its gap is 0.
            EXPECT_DOUBLE_EQ(look.gapAfterSpinner, c.spinner && c.label ? 10 : 0);
            // No row sets a vertical padding or a radius, so these two checks pin the defaults.
            EXPECT_DOUBLE_EQ(look.padVer, 8);
            EXPECT_DOUBLE_EQ(look.radius, 22);
        }
    }
}

// Sends the options built by the secondary and filter factories through the same resolver as a
// plain button, so the checks cover the final colours and not just the options.
TEST(ButtonsTest, DerivedFactoriesInBothThemes) {
    struct Case {
        const char *name;
        // Picks the theme for resolving. It must match the theme already given to the factory in
        // the same row, or the options of one theme would be resolved against the other.
        bool dark;
        PrimaryButtonOptions options;
        QRgb fill;
        QRgb foreground;
        // Checked in the light rows too, where the width is the hairline value 0.
        QRgb outline;
        double outlineWidth;
    };
    // Both themes must exist before the table, because its rows call the factories with them.
    const ThemeData light = Themes::lightMode();
    const ThemeData dark = Themes::darkMode();
    const QString text = QStringLiteral("Todos");
    // Translucent expectations carry their alpha in the first byte: 0x8A is 138 of 255, about 54
    // %, and 0x4D is 77, about 30 %. The selected filter2 label 0xFF76AA13 is its fill 0xFFC0EE68
    // darkened by 0.3.
    const Case cases[] = {
        {"secondary light", false, Buttons::secondaryOptions({.text = text}, light), 0xFFE4E8EB, kBlack87, kBlack87, 0},
        {"secondary light with colours", false,
         Buttons::secondaryOptions({.backgroudColor = QColor(Qt::white), .foregroundColor = AppColors::canvasColor},
                                   light),
         kWhite, 0xFF1E345C, 0xFF1E345C, 0},
        {"secondary dark: white label, transparent, outlined", true, Buttons::secondaryOptions({.text = text}, dark),
         kTransparent, kWhite, kWhite, 2},
        {"filter1 active light", false, Buttons::filter1Options({.isActive = true, .text = text}, light), kBlack87,
         kWhite, kWhite, 0},
        {"filter1 inactive light", false, Buttons::filter1Options({.text = text}, light), kWhite, 0x8A000000,
         0x8A000000, 0},
        {"filter1 active dark: black54 on white", true, Buttons::filter1Options({.isActive = true, .text = text}, dark),
         kWhite, 0x8A000000, kWhite, 2},
        {"filter1 inactive dark", true, Buttons::filter1Options({.text = text}, dark), kTransparent, kWhite, 0x4DFFFFFF,
         2},
        {"filter2 selected light", false, Buttons::filter2Options(text, true, light), 0xFFC0EE68, 0xFF76AA13,
         0xFFC0EE68, 0},
        {"filter2 unselected light", false, Buttons::filter2Options(text, false, light), 0xFFE4E8EB, kBlack87,
         0xFFC4C4C4, 0},
        {"filter2 selected dark", true, Buttons::filter2Options(text, true, dark), kTransparent, kWhite, 0xFFC0EE68, 2},
        {"filter2 unselected dark", true, Buttons::filter2Options(text, false, dark), kTransparent, kWhite, 0xFFC4C4C4,
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The action flag is true for each row, so these are the looks of enabled buttons.
        const ButtonLook look = resolvePrimaryButton(c.options, true, c.dark ? dark : light);
        EXPECT_EQ(look.fill.rgba(), c.fill);
        EXPECT_EQ(look.foreground.rgba(), c.foreground);
        EXPECT_EQ(look.outline.rgba(), c.outline);
        EXPECT_DOUBLE_EQ(look.outlineWidth, c.outlineWidth);
    }
    // Chips: no vertical padding; the first kind always enabled, 8 between icon and label,
    // icon 20, bold label only when active.
    const PrimaryButtonOptions chip =
        Buttons::filter1Options({.icon = OutlineIcon::filter, .isActive = true, .text = text}, light);
    EXPECT_EQ(chip.padVer, 0);
    EXPECT_EQ(chip.spaceBetween, 8);
    EXPECT_EQ(chip.sizeIcon, 20);
    EXPECT_TRUE(chip.withTextBold);
    // The same factory without isActive: the bold label comes from the active state and not from
    // the chip kind.
    EXPECT_FALSE(Buttons::filter1Options({.text = text}, light).withTextBold);
    EXPECT_FALSE(Buttons::secondaryOptions({.text = text}, light).withTextBold);
    EXPECT_EQ(Buttons::filter2Options(text, false, light).padVer, 0);
}

// floatingLook and iconCardLook return a ButtonLook directly, so the round and card variants are
// checked without building a widget.
TEST(ButtonsTest, RoundAndCardButtons) {
    for (const bool dark : {false, true}) {
        const ThemeData theme = Themes::forMode(dark);
        SCOPED_TRACE(dark ? "dark" : "light");
        const ButtonLook selected = Buttons::floatingLook(OutlineIcon::close, true, {.selected = true}, theme);
        EXPECT_TRUE(selected.round);
        EXPECT_EQ(selected.fill.rgba(), kGreen);
        EXPECT_EQ(selected.foreground.rgba(), 0xFF000000u);
        // Both literals fit in an int, so the u suffix keeps EXPECT_EQ from comparing a signed
        // value with the unsigned QRgb. The alphas are 61 of 255 (about 24 %) in the dark theme
        // and 31 (about 12 %) in the light one.
        EXPECT_EQ(selected.outline.rgba(), dark ? 0x3DFFFFFFu : 0x1F000000u);
        EXPECT_DOUBLE_EQ(selected.iconSize, 25);
        const ButtonLook plain =
            Buttons::floatingLook(OutlineIcon::close, true, {.toolTip = QStringLiteral("Limpiar")}, theme);
        // Without the selected flag the button takes its fill and icon colour from the theme. The
        // expected values are the theme's own QColor members, so whole colours can be compared
        // here.
        EXPECT_EQ(plain.fill, theme.scaffoldBackground);
        EXPECT_EQ(plain.foreground, theme.iconColor);
        EXPECT_EQ(plain.tooltip, QStringLiteral("Limpiar"));
        const ButtonLook disabled = Buttons::floatingLook(OutlineIcon::close, true, {.enabled = false}, theme);
        EXPECT_FALSE(disabled.pressable);
        EXPECT_DOUBLE_EQ(disabled.opacity, 0.6);
        const ButtonLook card =
            Buttons::iconCardLook(AppColors::errorColor, OutlineIcon::trash, QStringLiteral("Eliminar"), theme);
        // A 25 icon in a 35 square leaves 10 in each direction.
        EXPECT_EQ(card.fixedSize, QSizeF(35, 35));
        EXPECT_DOUBLE_EQ(card.radius, 8);
        EXPECT_DOUBLE_EQ(card.iconSize, 25);
        EXPECT_DOUBLE_EQ(card.opacity, 1.0); // never blocked
    }
}

// Presses reach the action only when the button is pressable; a busy button swallows them.
TEST(ButtonsTest, PressesReachTheActionOnlyWhenPressable) {
    // The theme is shared by the whole process; without this line the buttons could be built under
    // whatever an earlier test applied.
    AppTheme::instance().apply(false);
    struct Case {
        const char *name;
        PrimaryButtonOptions options;
        bool withAction;
        // Presses expected from the mouse click alone; the check below doubles the number when the
        // key press should count as well.
        int expectedPresses;
        // False in each row: a disabled button, or one without an action, still has to keep the
        // press from the widget behind it.
        bool parentSeesPress;
    };
    const Case cases[] = {
        {"enabled", {.text = QStringLiteral("Entrar")}, true, 1, false},
        {"disabled", {.text = QStringLiteral("Entrar"), .enable = false}, true, 0, false},
        {"busy", {.text = QStringLiteral("Entrar"), .isLoading = true}, true, 0, false},
        {"no action", {.text = QStringLiteral("Entrar")}, false, 0, false},
    };
    // Counts the presses Qt passes up to the parent, which happens when the child ignores the
    // event.
    class Parent : public QWidget {
    public:
        int presses = 0;

    protected:
        void mousePressEvent(QMouseEvent *) override { ++presses; }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Parent parent;
        int presses = 0;
        KitButton *button = Buttons::buttonPrimary(
            c.withAction ? Buttons::Action([&presses] { ++presses; }) : Buttons::Action(), c.options);
        // Hands the button to the stack parent, which deletes it at the end of the iteration. This
        // has to come before parent.show(), since a child added to a visible parent stays hidden
        // until it is shown itself.
        button->setParent(&parent);
        // There is no layout to size the button, so it gets its preferred size here and the click
        // at its centre lands inside it.
        button->resize(button->sizeHint());
        parent.resize(300, 100);
        parent.show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QTest::keyClick(button, Qt::Key_Space);
        // An enabled button that accepts focus must fire twice, once for the click and once for
        // Space: 1 * 2 = 2. With Qt::NoFocus the factor is 1, so Space must add nothing. Rows that
        // expect 0 stay at 0 either way.
        EXPECT_EQ(presses, c.expectedPresses * (button->focusPolicy() == Qt::NoFocus ? 1 : 2));
        EXPECT_EQ(parent.presses > 0, c.parentSeesPress);
        // Holds because none of these rows is compact; a compact button with text shows that text
        // as its tooltip instead.
        EXPECT_EQ(button->toolTip(), c.options.tooltip);
    }
}

TEST(ButtonsTest, BusyButtonSizesFollowTheirContents) {
    AppTheme::instance().apply(false);
    // These buttons get no parent, so unique_ptr has to delete them.
    std::unique_ptr<KitButton> idle(Buttons::buttonPrimary([] {}, {.text = QStringLiteral("Guardar")}));
    std::unique_ptr<KitButton> busy(
        Buttons::buttonPrimary([] {}, {.text = QStringLiteral("Guardar"), .isLoading = true}));
    std::unique_ptr<KitButton> bare(Buttons::buttonPrimary([] {}, {.isLoading = true}));
    // Busy: a 20 wide spinner and a 10 gap before "Espere".
    EXPECT_GT(busy->sizeHint().width(), idle->sizeHint().width() - 20);
    // 20 for the spinner plus 8 of padding above and below gives at least 36.
    EXPECT_GE(busy->sizeHint().height(), 20 + 16);
    // Busy without text: only the padding (8 above and below), no icon or spinner.
    EXPECT_EQ(bare->sizeHint().height(), 16);
}

TEST(ButtonsTest, SelectableButtonFollowsItsFlag) {
    int presses = 0;
    SelectableButton button(
        true, [&presses] { ++presses; }, QStringLiteral("General"));
    EXPECT_EQ(button.fillColor().rgba(), 0xFFC0EE68u);
    EXPECT_EQ(button.textColor().rgba(), 0xFF1E345Cu);
    EXPECT_DOUBLE_EQ(button.radius(), 6);
    button.setSelected(false);
    // Only the alpha matters here, because a fully transparent fill paints nothing whatever its
    // RGB part is.
    EXPECT_EQ(button.fillColor().alpha(), 0);
    EXPECT_EQ(button.textColor().rgba(), 0xFF616161u);
    EXPECT_DOUBLE_EQ(button.radius(), 4);
    button.resize(button.sizeHint());
    button.show();
    // The button is unselected at this point, and the press must still reach the action: the flag
    // changes the colours and radius, not whether it can be pressed.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace corvane
