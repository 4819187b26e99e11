#include "app/window_fixture.h"

#include "core/preferences/preferences.h"
#include "platform/session_token.h"
#include "state/login_form.h"
#include "state/settings_rows.h"
#include "state/sync_bar_actions.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/session/sync_session.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/blocked_widget.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/section_container.h"
#include "ui/login/login_view.h"
#include "ui/shell/app_view.h"
#include "ui/shell/base_view.h"
#include "ui/shell/menu_view.h"
#include "ui/shell/root_window.h"
#include "ui/shell/side_bar.h"
#include "ui/shell/sidebar_entry.h"
#include "ui/shell/sync_bar.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>

namespace corvane::test {
namespace {

class ShellTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Preferences::setUsername(QStringLiteral("tienda@example.com"));
        Preferences::setRol(QStringLiteral("ADMIN"));
        await(context().stores().migrate());
    }
    void addRow(const QString &nombre, const QString &valor) {
        Configuracion c;
        c.empresaApiId = 3;
        c.sucursalApiId = 5;
        c.nombre = nombre;
        c.valor = valor;
        ASSERT_TRUE(await(context().stores().sqlite().configuracionesDao().save(c)).has_value());
    }
    // Takes presses and is laid out on screen (a redrawn bar lays its buttons out a turn later).
    static bool pressable(KitButton *b) { return b && b->acceptsPress() && b->isVisible() && !b->rect().isEmpty(); }
    static void tap(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
};

// The frame's insets, gaps and the bar's narrow flag follow the width the page is given.
TEST_F(ShellTest, BaseViewFollowsItsWidth) {
    struct Case {
        int width;
        BaseView::Alignment alignment;
        int insetH, insetV, gap;
        bool narrow;
    };
    const Case cases[] = {
        {470, BaseView::Alignment::start, 6, 8, 2, true},
        {768, BaseView::Alignment::start, 14, 14, 6, false},
        {1100, BaseView::Alignment::start, 22, 18, 10, false},
        {896, BaseView::Alignment::spaceBetween, 18, 16, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        auto *a = new QWidget;
        a->setMinimumHeight(40);
        auto *b = new QWidget;
        b->setMinimumHeight(40);
        BaseView view(context(), {a, b}, 2, c.alignment);
        view.resize(c.width, 600);
        view.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::lround(view.metrics().insetH), c.insetH);
        EXPECT_EQ(std::lround(view.metrics().insetV), c.insetV);
        EXPECT_EQ(std::lround(view.metrics().gap), c.gap);
        EXPECT_EQ(view.syncBar()->isNarrow(), c.narrow);
        // The bar sits below the scrolling body, not in it.
        EXPECT_FALSE(view.scrollArea()->isAncestorOf(view.syncBar()));
        if (c.alignment == BaseView::Alignment::start) {
            EXPECT_EQ(b->y() - (a->y() + a->height()), c.gap);
        } else { // spread over the full height
            EXPECT_GT(b->y() - (a->y() + a->height()), c.gap);
        }
    }
}

// A section that asks to grow takes the height the filling layout has left, whatever its own
// size hint (the settings page's body scrolls inside it); a plain section keeps its height.
TEST_F(ShellTest, GrowingSectionFillsTheFillingLayout) {
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows);
        auto *section = new QWidget;
        section->setMinimumHeight(40);
        if (grows)
            section->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        BaseView view(context(), {section}, 10, BaseView::Alignment::spaceBetween);
        view.resize(1080, 720);
        view.show();
        QCoreApplication::processEvents();
        const int room = view.scrollArea()->viewport()->height();
        if (grows) {
            EXPECT_GT(section->height(), room - 100);
        } else {
            EXPECT_LT(section->height(), 100);
        }
    }
}

// The bar draws what the rows say and follows a switch made through it.
TEST_F(ShellTest, SyncBarFollowsTheRowsAndItsActions) {
    addRow(QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
    addRow(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("2"));
    SyncBar bar(context());
    bar.resize(1000, 80);
    bar.show();
    ASSERT_TRUE(waitFor([&] { return pressable(bar.toggleButton(0)) && pressable(bar.logButton(1)); }));
    EXPECT_EQ(bar.toggleButton(0)->look().label, QStringLiteral("Sincron. Artículos Automatica"));
    EXPECT_TRUE(bar.toggleButton(0)->acceptsPress());
    QSignalSpy logs(&bar, &SyncBar::logRequested);
    tap(bar.logButton(1));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.at(0).at(0).value<LogViewRequest>().tagFilter, QStringLiteral("[DESKTOP_SYNC_SALES]"));
    // Narrow: icon only, the label as tooltip.
    bar.setNarrow(true);
    ASSERT_TRUE(waitFor([&] { return bar.toggleButton(0) && bar.toggleButton(0)->look().label.isEmpty(); }));
    EXPECT_EQ(bar.toggleButton(0)->look().tooltip, QStringLiteral("Sincron. Artículos Automatica"));
    // Stopping the sales switch: stored, the bar redrawn from the new rows.
    addRow(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    await(context().settings().refresh());
    bar.setNarrow(false);
    ASSERT_TRUE(waitFor([&] {
        return pressable(bar.toggleButton(1)) &&
               bar.toggleButton(1)->look().label == QStringLiteral("Detener Sinc. Ordenes");
    }));
    tap(bar.toggleButton(1));
    ASSERT_TRUE(waitFor([&] {
        return bar.toggleButton(1) &&
               bar.toggleButton(1)->look().label == QStringLiteral("Sincron. Ordenes Automatica");
    }));
}

// A switch is pressed once while its row is saved: the spinner shows and a second press does nothing.
TEST_F(ShellTest, SyncBarToggleIsBusyWhileSaving) {
    addRow(QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
    SyncBar bar(context());
    bar.show();
    // Once the ERP service has been built from the rows, the switch takes presses.
    ASSERT_TRUE(waitFor([&] { return pressable(bar.toggleButton(0)); }));
    // Each redraw while the row is saved: the spinner, and no press taken.
    QList<bool> busyLooks;
    QObject::connect(&bar, &SyncBar::rebuilt, [&] {
        KitButton *toggle = bar.toggleButton(0);
        if (toggle && bar.actions().articlesSaving())
            busyLooks.append(toggle->look().showSpinner && !toggle->acceptsPress());
    });
    tap(bar.toggleButton(0));
    ASSERT_TRUE(waitFor([&] {
        return !bar.actions().articlesSaving() && pressable(bar.toggleButton(0)) &&
               bar.toggleButton(0)->look().label == QStringLiteral("Detener Sinc. Artículos");
    }));
    EXPECT_FALSE(busyLooks.isEmpty());
    EXPECT_FALSE(busyLooks.contains(false)) << busyLooks.size();
}

// The program opens on the settings page with the rail extended; each switch makes a new page.
TEST_F(ShellTest, RailSwitchesPagesAndOpensOnSettings) {
    AppView view(context());
    view.resize(1080, 720);
    view.show();
    SideBar *rail = view.sideRail();
    ASSERT_NE(rail, nullptr);
    EXPECT_EQ(rail->railWidth(), SideBar::kExtendedWidth);
    EXPECT_EQ(view.menu()->route(), QStringLiteral("/configuracion"));
    EXPECT_TRUE(rail->pageEntries().at(2)->isSelected());
    EXPECT_FALSE(view.appBar()->isVisible());

    struct Step {
        const char *name;
        std::function<void()> act;
        QString route;
        int selected;
        bool newPage;
        QByteArray pageClass;
    };
    const QByteArray salesPage = "corvane::SalesView";
    const QList<Step> steps = {
        {"tap Ventas", [&] { tap(rail->pageEntries().at(1)); }, QStringLiteral("/ventas"), 1, true, salesPage},
        {"tap Ventas again keeps the page", [&] { tap(rail->pageEntries().at(1)); }, QStringLiteral("/ventas"), 1,
         false, salesPage},
        {"the profile entry does nothing", [&] { tap(rail->profileEntry()); }, QStringLiteral("/ventas"), 1, false,
         salesPage},
        {"the logo opens the articles", [&] { tap(rail->logo()); }, QStringLiteral("/articulos"), 0, true,
         "corvane::ArticlePage"},
        {"tap Configuración", [&] { tap(rail->pageEntries().at(2)); }, QStringLiteral("/configuracion"), 2, true,
         "corvane::SettingsPage"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        QPointer<QWidget> before = view.menu()->page();
        s.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(view.menu()->route(), s.route);
        EXPECT_EQ(context().ui().selectedIndex(), s.selected);
        for (SidebarEntry *entry : rail->pageEntries())
            EXPECT_EQ(entry->isSelected(), entry->index() == s.selected);
        EXPECT_FALSE(rail->profileEntry()->isSelected());
        EXPECT_EQ(view.menu()->page() != before.data(), s.newPage);
        EXPECT_EQ(QByteArray(view.menu()->page()->metaObject()->className()), s.pageClass);
        if (s.newPage) {
            ASSERT_TRUE(waitFor([&] { return before.isNull(); })); // the old page is gone
        }
    }
}

// Collapsing hides the labels and gives each entry its label as tooltip; "Cerrar sesión" only
// has its tooltip while collapsed.
TEST_F(ShellTest, CollapsedRailTooltips) {
    AppView view(context());
    view.resize(1080, 720);
    view.show();
    SideBar *rail = view.sideRail();
    EXPECT_TRUE(rail->pageEntries().at(0)->toolTip().isEmpty());
    EXPECT_TRUE(rail->signOutEntry()->toolTip().isEmpty());
    tap(rail->toggleButton());
    EXPECT_FALSE(context().ui().railExtended());
    ASSERT_TRUE(waitFor([&] { return rail->railWidth() == SideBar::kCollapsedWidth; }));
    QStringList tips;
    for (SidebarEntry *entry : rail->pageEntries())
        tips.append(entry->toolTip());
    EXPECT_EQ(tips,
              (QStringList{QStringLiteral("Artículos"), QStringLiteral("Ventas"), QStringLiteral("Configuración")}));
    EXPECT_EQ(rail->signOutEntry()->toolTip(), QStringLiteral("Cerrar sesión"));
    EXPECT_EQ(rail->profileEntry()->toolTip(), QStringLiteral("Perfil"));
    EXPECT_EQ(rail->logo()->toolTip(), QStringLiteral("Versión 1.0.0"));
    ASSERT_TRUE(waitFor([&] { return rail->pageEntries().at(0)->labelProgress() == 0.0; }));
    EXPECT_EQ(view.drawerRail()->toggleButton(), nullptr); // the drawer form has no toggle
}

// Narrow windows get the app bar and the drawer; crossing 768 extends the rail or closes the drawer.
TEST_F(ShellTest, NarrowAndWideLayouts) {
    AppView view(context());
    view.resize(1080, 720);
    view.show();
    context().ui().setRailExtended(false);
    view.resize(767, 600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.isNarrow());
    EXPECT_TRUE(view.appBar()->isVisible());
    EXPECT_FALSE(view.sideRail()->isVisible());
    EXPECT_TRUE(context().ui().railExtended()); // shrinking extends the rail
    EXPECT_EQ(view.appBarTitle()->text(), QStringLiteral("Configuración"));
    view.openDrawer();
    EXPECT_TRUE(view.isDrawerOpen());
    tap(view.drawerRail()->pageEntries().at(1));
    EXPECT_EQ(view.appBarTitle()->text(), QStringLiteral("Ventas"));
    view.resize(768, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isNarrow());
    EXPECT_FALSE(view.isDrawerOpen()); // widening closes the drawer
    EXPECT_FALSE(view.appBar()->isVisible());
    EXPECT_TRUE(view.sideRail()->isVisible());
}

// The block pair: a dialog's block cannot be tapped away and dims the rail; a dismissible one goes with one tap.
TEST_F(ShellTest, BlockingBarrier) {
    AppView view(context());
    view.resize(1080, 720);
    view.show();
    struct Case {
        std::pair<bool, bool> pair;
        bool railBlocked;
        std::pair<bool, bool> afterTap;
    };
    const Case cases[] = {
        {{true, false}, true, {true, false}},
        {{false, true}, false, {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pair.first);
        context().ui().setBlockApp(c.pair);
        ASSERT_NE(view.barrier(), nullptr);
        EXPECT_TRUE(view.barrier()->isVisible());
        EXPECT_EQ(view.barrier()->geometry(), view.findChild<QWidget *>(QStringLiteral("appBody"))->geometry());
        auto *railBlock = qobject_cast<BlockedWidget *>(view.sideRail()->parentWidget());
        ASSERT_NE(railBlock, nullptr);
        EXPECT_EQ(railBlock->isBlocked(), c.railBlocked);
        tap(view.barrier()->findChild<QWidget *>(QStringLiteral("blockBarrier")));
        EXPECT_EQ(context().ui().blockApp(), c.afterTap);
        context().ui().setBlockApp({false, false});
        EXPECT_EQ(view.barrier(), nullptr);
    }
}

// Sign-out from the rail: the stored login goes, the engines' session changes, the login
// screen is the only page left; a later close only hides the window when a tray exists.
TEST_F(ShellTest, SignOutLeavesTheLoginScreen) {
    // Entered with the stored login: the login card was never shown.
    SessionToken::store(
        platform.issueToken(QStringLiteral("tienda@example.com"), QDateTime::currentDateTimeUtc().addSecs(3600)));
    Preferences::setUserId(7);
    RootWindow window(context());
    window.show();
    EXPECT_FALSE(window.preventsClose());
    ASSERT_TRUE(waitFor([&] { return window.route() == QStringLiteral("app"); }));
    ASSERT_NE(window.appView(), nullptr);
    EXPECT_TRUE(window.preventsClose());
    const quint64 generation = context().engines().session().generation();
    QPointer<AppView> shell = window.appView();
    tap(shell->sideRail()->signOutEntry());
    ASSERT_TRUE(waitFor([&] { return shell.isNull(); }));
    EXPECT_EQ(window.route(), QStringLiteral("login"));
    EXPECT_EQ(context().engines().session().generation(), generation + 1);
    EXPECT_TRUE(Preferences::username().isEmpty());
    EXPECT_TRUE(SessionToken::read().isEmpty());
    EXPECT_EQ(window.loginView()->area(), QStringLiteral("card")); // not a check that never ends
    EXPECT_TRUE(window.preventsClose());
    // A new sign-in opens a new shell.
    window.openRoute(QStringLiteral("app"));
    ASSERT_NE(window.appView(), nullptr);
    EXPECT_NE(window.appView(), shell.data());
}

} // namespace
} // namespace corvane::test
