// Which dialogs a tap on the dimmed page around them closes, with real window-level presses so
// the toolkit's modal block is part of what is tested.

#include "records/articulo.h"
#include "records/venta.h"
#include "state/sales_page_state.h"
#include "support/scoped_preferences.h"
#include "ui/articles/article_log_dialog.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/dialogs/outside_tap_barrier.h"
#include "ui/sales/sale_detail_dialog.h"
#include "ui/sales/sale_log_dialog.h"
#include "ui/theme/app_theme.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Gives the tests a real page window to parent dialogs on and to press. Each dialog that closes on
// an outside tap is expected to have a barrier laid over this window.
class OutsideTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppTheme::instance().apply(false);
        host.resize(1000, 700);
        host.show();
        // The window handle that tapPage() uses exists once the window has been shown, and waiting
        // for exposure means the presses go to a window that is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // A press and release on the page, far from any dialog.
    void tapPage() {
        QWindow *window = host.windowHandle();
        // Near the bottom left corner: (6, 694) on the 1000 by 700 page. The height is read on
        // each call, so the point stays in that corner after a resize.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(6, host.height() - 6));
        QCoreApplication::processEvents();
    }

    // Only the order number and the folio are set. With no held sale, callers that need the
    // release button must fill in that part themselves.
    static SaleRow saleRow() {
        SaleRow row;
        row.noOrden = QStringLiteral("V-1");
        row.folio = QStringLiteral("F-1");
        return row;
    }

    test::ScopedPreferences m_preferences;
    QWidget host;
};

TEST_F(OutsideTapTest, ClosesOnlyTheDialogsThatAskForIt) {
    struct Case {
        const char *name;
        std::function<QDialog *(QWidget *)> make;
        bool closes;
    };
    const Case cases[] = {
        {"article details' log", [](QWidget *p) { return new ArticleLogDialog(Articulo{}, p); }, true},
        {"sale details", [](QWidget *p) { return SaleDetailDialog::create(Venta{}, p); }, true},
        {"sale log", [](QWidget *p) { return SaleLogDialog::create(saleRow(), {}, p); }, true},
        {"alert",
         [](QWidget *p) {
             CustomDialogOptions options;
             options.title = QStringLiteral("Aviso");
             options.message = QStringLiteral("Mensaje");
             return new CustomDialog(options, p);
         },
         false},
        {"release confirmation",
         [](QWidget *p) {
             return SaleLogDialog::confirmRelease(
                 saleRow(), [] {}, p);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer turns null when the dialog is deleted. Together with delete on close, this
        // lets the test tell a dialog that is gone from one that is only hidden.
        QPointer<QDialog> dialog = c.make(&host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        OutsideTapBarrier *barrier = OutsideTapBarrier::of(dialog);
        // Dialogs that ignore the tap have no barrier at all, rather than an inactive one.
        EXPECT_EQ(barrier != nullptr, c.closes);
        if (barrier) {
            EXPECT_TRUE(barrier->isVisible());
            EXPECT_EQ(barrier->geometry(), host.rect());
        }
        tapPage();
        // One press and release must reject exactly once.
        EXPECT_EQ(rejected.count(), c.closes ? 1 : 0);
        if (c.closes) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000)) << "closed and gone";
        } else {
            // The tap must leave this dialog open. It is then rejected by hand, since an open
            // modal dialog would block the page for the next case.
            ASSERT_TRUE(dialog && dialog->isVisible());
            dialog->reject();
        }
        // Nothing is left over the page once the dialog is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.findChildren<OutsideTapBarrier *>().isEmpty(); }, 2000));
    }
}

// The layer follows the window's size, and a confirmation opened from a dialog that closes on an
// outside tap blocks that tap like any other modal dialog.
TEST_F(OutsideTapTest, FollowsTheWindowAndYieldsToAConfirmationOverIt) {
    SaleRow row = saleRow();
    row.id = 1;
    // A held sale gives the log dialog its release button, which is what pressConfirm() presses
    // below to open the confirmation.
    row.held = HeldSale{1, row.noOrden, QDateTime(QDate(2025, 3, 30), QTime(8, 2)), QString()};
    int released = 0;
    QPointer<CustomDialog> log = SaleLogDialog::create(
        row, [&released] { ++released; }, &host);
    log->setAttribute(Qt::WA_DeleteOnClose);
    log->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    // Resized after the dialog is open, so a barrier measured only once at opening would still be
    // 1000 by 700 and fail.
    host.resize(1100, 760);
    QCoreApplication::processEvents();
    ASSERT_NE(OutsideTapBarrier::of(log), nullptr);
    EXPECT_EQ(OutsideTapBarrier::of(log)->geometry(), host.rect());

    log->pressConfirm();
    // The confirmation is parented to the log dialog, which is how it is found and why it goes
    // away with it.
    auto *confirm = log->findChild<CustomDialog *>();
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    // With the confirmation on top, the tap must close neither dialog.
    tapPage();
    EXPECT_TRUE(log && log->isVisible());
    EXPECT_TRUE(confirm->isVisible());

    confirm->pressCancel();
    QCoreApplication::processEvents();
    // The same tap closes the log once the confirmation is out of the way, so it was the
    // confirmation that blocked it. The release callback stays at zero calls throughout, because
    // cancelling must not release the sale.
    tapPage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.isNull(); }, 2000));
    EXPECT_EQ(released, 0);
}

} // namespace
} // namespace corvane
