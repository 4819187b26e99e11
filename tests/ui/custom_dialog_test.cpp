/*
 * Drives real CustomDialog objects by clicking their buttons and then reads what is left:
 * visibility, outcome, busy state and callback counts. The dialogs are opened with show(), which
 * returns at once, so a test can act on them and inspect them in plain sequence. Because they live
 * on the stack, their buttons and outcome can still be read after the dialog has closed.
 */
#include "support/scoped_preferences.h"

#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/kit_button.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace corvane {
namespace {

class CustomDialogTest : public ::testing::Test {
protected:
    void SetUp() override { AppTheme::instance().apply(false); }

    // Built with the fixture, so it is in place before SetUp applies the theme and lasts until the
    // test body is over.
    test::ScopedPreferences m_preferences;
};

// What one confirm leaves behind, by the loading and keep-open options.
TEST_F(CustomDialogTest, ConfirmByLoadingAndKeepOpen) {
    struct Case {
        const char *name;
        bool loadingOnConfirm;
        bool keepOpen;
        // Without a value the confirm button follows the dialog's own loading state. A value
        // overrides that for the confirm button alone: in "screen says not busy" the confirm
        // button is free again while cancel stays blocked.
        std::optional<bool> isLoading;
        bool confirmBusy;
        bool cancelPressable;
        bool staysOpen;
    };
    const Case cases[] = {
        {"plain", false, false, std::nullopt, false, true, false},
        {"keep open", false, true, std::nullopt, false, true, true},
        {"loading and keep open", true, true, std::nullopt, true, false, true},
        {"loading, closes at once", true, false, std::nullopt, true, false, false},
        {"screen says not busy", true, true, false, false, false, true},
        {"screen says busy", false, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int confirmed = 0;
        CustomDialogOptions options;
        options.title = QStringLiteral("Eliminar artículo");
        options.message = QStringLiteral("¿Desea continuar?");
        options.textConfirm = QStringLiteral("SI");
        options.textCancel = QStringLiteral("NO");
        options.onConfirm = [&] { ++confirmed; };
        options.loadingOnConfirm = c.loadingOnConfirm;
        options.keepOpen = c.keepOpen;
        options.isLoading = c.isLoading;
        CustomDialog dialog(options);
        dialog.show();
        // Read before the click, because the click itself can make the button busy.
        const bool pressable = dialog.confirmButton()->acceptsPress();
        EXPECT_EQ(pressable, !c.isLoading.value_or(false)); // a busy button takes no press
        EXPECT_EQ(dialog.confirmButton()->look().label, pressable ? QStringLiteral("SI") : QStringLiteral("Espere"));
        dialog.confirmButton()->click();

        EXPECT_EQ(confirmed, pressable ? 1 : 0);
        // The dialog's own state, which isLoading does not touch: "screen says busy" still reports
        // false here.
        EXPECT_EQ(dialog.isLoadingState(), c.loadingOnConfirm);
        EXPECT_EQ(dialog.confirmButton()->look().showSpinner, c.confirmBusy);
        EXPECT_EQ(dialog.cancelButton()->acceptsPress(), c.cancelPressable);
        EXPECT_EQ(dialog.cancelButton()->look().opacity, c.cancelPressable ? 1.0 : 0.6);
        EXPECT_EQ(dialog.isVisible(), c.staysOpen);
        // The outcome becomes true only when the confirm also closes the dialog; while it stays
        // open there is no result.
        EXPECT_EQ(dialog.outcome(), c.staysOpen ? std::nullopt : std::optional<bool>(true));
    }
}

TEST_F(CustomDialogTest, CancelCloseIconAndDisabledConfirm) {
    struct Case {
        const char *name;
        bool withOnCancel;
        bool enableConfirm;
        // A plain function pointer is enough because the lambdas capture nothing. The dialog comes
        // in as an argument, since it does not exist yet when the table is built.
        void (*act)(CustomDialog &);
        bool staysOpen;
        int cancelCallbacks;
        int confirms;
    };
    const Case cases[] = {
        {"default cancel closes", false, true, [](CustomDialog &d) { d.cancelButton()->click(); }, false, 0, 0},
        {"own cancel only runs", true, true, [](CustomDialog &d) { d.cancelButton()->click(); }, true, 1, 0},
        {"close icon", true, true, [](CustomDialog &d) { d.closeButton()->click(); }, false, 0, 0},
        {"disabled confirm", false, false, [](CustomDialog &d) { d.confirmButton()->click(); }, true, 0, 0},
        {"enabled confirm", false, true, [](CustomDialog &d) { d.confirmButton()->click(); }, false, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int cancels = 0;
        int confirms = 0;
        CustomDialogOptions options;
        options.title = QStringLiteral("Título");
        options.enableConfirm = c.enableConfirm;
        options.onConfirm = [&] { ++confirms; };
        // Left unset in the other rows, because setting it changes what cancel does: the callback
        // then replaces the closing, and the dialog stays open.
        if (c.withOnCancel)
            options.onCancel = [&] { ++cancels; };
        CustomDialog dialog(options);
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(dialog.isVisible(), c.staysOpen);
        EXPECT_EQ(cancels, c.cancelCallbacks);
        EXPECT_EQ(confirms, c.confirms);
        // Leaving by cancel or by the close icon gives an empty outcome, not false, so callers
        // cannot read it as an explicit "no".
        EXPECT_EQ(dialog.outcome(), c.confirms ? std::optional<bool>(true) : std::nullopt);
    }
}

// A confirm callback may close the dialog itself. The reject() runs inside pressConfirm, which
// must then leave the outcome empty and not record true for a dialog that is already closed.
TEST_F(CustomDialogTest, ConfirmThatClosesTheDialogItselfGivesNoResult) {
    CustomDialogOptions options;
    options.title = QStringLiteral("Título");
    // The options are needed to build the dialog, so the callback captures this pointer by
    // reference. It must be set before pressConfirm runs the callback.
    CustomDialog *dialog = nullptr;
    options.onConfirm = [&] { dialog->reject(); };
    CustomDialog owned(options);
    dialog = &owned;
    owned.show();
    owned.pressConfirm();
    EXPECT_FALSE(owned.isVisible());
    EXPECT_EQ(owned.outcome(), std::nullopt);
}

TEST_F(CustomDialogTest, BodyWidthFollowsTheWindowAndNeverGoesBelow400) {
    struct Case {
        double maxWidth;
        double textScale;
        int width;
    };
    // The width is (maximum + 300) * scale, held between 400 and the maximum. 850 * 1.0 is cut to
    // 550, 850 * 0.5625 = 478.125 gives 478, 1220 * 0.5 gives 610, and 850 * 0.2 = 170 is raised
    // to 400.
    const Case cases[] = {
        {550, 1.0, 550},                                      // full-width window: the maximum
        {550, 0.5625, 478},                                   // 1080 wide: (550 + 300) scaled
        {920, 1.0, 920},    {920, 0.5, 610}, {550, 0.2, 400}, // never narrower than 400
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomDialog::bodyWidthFor(c.maxWidth, c.textScale), c.width) << c.maxWidth << " " << c.textScale;

    // Neither content nor message: an empty body, still at least 400 wide.
    CustomDialogOptions options;
    options.title = QStringLiteral("Vacío");
    // Below the lower limit on purpose: when the two limits conflict, the 400 must win.
    options.maxWidth = 100;
    CustomDialog dialog(options);
    dialog.show();
    EXPECT_GE(dialog.body()->width(), 400);
    EXPECT_TRUE(dialog.body()->findChildren<QLabel *>().isEmpty());
}

} // namespace
} // namespace corvane
