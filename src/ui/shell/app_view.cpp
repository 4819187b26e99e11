/*
 * Arranges the shell and keeps it in step with the window's width and the UI state. A resize goes
 * through applyWidth(), which chooses between the rail and the app bar, and then placeOverlays(),
 * which fits the drawer and the barrier to the body because no layout manages them. Signals of
 * UiState update the title and, through followBlock(), the barrier. The rail exists twice, beside
 * the page and in the drawer, and both copies are blocked together.
 */
#include "ui/shell/app_view.h"

#include "core/preferences/configuration.h"
#include "state/app_context.h"
#include "state/article_list.h"
#include "state/article_sync_reporter.h"
#include "state/ui_state.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/blocked_widget.h"
#include "ui/shell/menu_view.h"
#include "ui/shell/side_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The app bar's menu button: three lines in a white-bordered box with rounded corners.
class MenuButton : public QWidget {
public:
    MenuButton(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("appBarMenu"));
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        for (double y : {15.0, 20.0, 25.0})
            p.drawLine(QPointF(13, y), QPointF(27, y));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Other buttons do nothing, and an empty callback is skipped.
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Black at 50 %; a tap is reported to the shell.
class Barrier : public QWidget {
public:
    Barrier(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("blockBarrier"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
    }
    // An accepted press stops here instead of being passed on to the parent widget.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override {
        event->accept();
        if (m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Automatic background filling uses the palette's Window role, so the colour is set there.
void fill(QWidget *widget, const QColor &color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

AppView::AppView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_appBar(new QWidget(this))
    , m_title(nullptr)
    , m_body(new QWidget(this))
    , m_railBlock(nullptr)
    , m_sideRail(new SideBar(context, false))
    , m_menu(new MenuView(context))
    , m_drawer(new QWidget(this))
    , m_drawerBlock(nullptr)
    , m_drawerRail(new SideBar(context, true))
    , m_reporter(new ArticleSyncReporter(context.articleSync(), context.messages(), this)) {
    setObjectName(QStringLiteral("appView"));
    // After a manual pass the article list is read again, in the flow the article page shows.
    m_reporter->setReloadArticles([&context] {
        // The preference is read at each reload, so a change made in between counts. The context
        // is captured by reference and must outlive the reporter.
        context.articles().refresh(Configuration::syncParcial() ? FlujoProvider::querySyncParcialArticles
                                                                : FlujoProvider::queryArticles);
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar->setObjectName(QStringLiteral("appBar"));
    m_appBar->setFixedHeight(56);
    fill(m_appBar, AppTheme::current().appBarBackground);
    auto *bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(8, 0, 16, 0);
    bar->setSpacing(12);
    bar->addWidget(new MenuButton([this] { openDrawer(); }, m_appBar));
    m_title = new AppTextLabel(SysText::title(context.ui().selectedPage().label), m_appBar);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setColor(AppTheme::current().appBarForeground);
    bar->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addWidget(m_appBar);

    m_body->setObjectName(QStringLiteral("appBody"));
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_railBlock = new BlockedWidget(false, m_sideRail, m_body);
    row->addWidget(m_railBlock);
    // The stretch gives the page area all the width the rail does not take.
    row->addWidget(m_menu, 1);
    column->addWidget(m_body, 1);

    // The drawer: the rail over the page, a tap beside it closes it.
    m_drawer->setObjectName(QStringLiteral("drawer"));
    // The drawer is a plain widget, so its taps and its shade are handled in eventFilter().
    m_drawer->installEventFilter(this);
    m_drawerBlock = new BlockedWidget(false, m_drawerRail, m_drawer);
    m_drawer->hide();

    connect(&context.ui(), &UiState::selectedPageChanged, this,
            [this] { m_title->setText(m_context.ui().selectedPage().label); });
    connect(&context.ui(), &UiState::blockAppChanged, this, &AppView::followBlock);
    connect(m_sideRail, &SideBar::signOutRequested, this, &AppView::signOutRequested);
    connect(m_drawerRail, &SideBar::signOutRequested, this, &AppView::signOutRequested);
    // Both calls use widgets built above, so they come last. The first applies the starting width;
    // the second picks up a block that was already set before this view existed.
    applyWidth(width());
    followBlock();
}

bool AppView::isDrawerOpen() const {
    // isVisible() also depends on the ancestors, so an open drawer reads as closed while the
    // window is hidden.
    return m_drawer->isVisible();
}

void AppView::openDrawer() {
    if (!m_narrow)
        return;
    // The rail's width is read only in placeOverlays(), so calling it here gives the drawer the
    // current one.
    placeOverlays();
    m_drawer->show();
    m_drawer->raise();
    // Raising the drawer puts it above its siblings, so a barrier has to be lifted again to stay
    // on top.
    if (m_barrier)
        m_barrier->raise();
}

void AppView::closeDrawer() {
    m_drawer->hide();
}

QWidget *AppView::barrier() const {
    return m_barrier;
}

void AppView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    applyWidth(width());
    placeOverlays();
}

void AppView::applyWidth(int width) {
    const bool narrow = width < kNarrowBelow;
    // This acts once for each change from wide to narrow. Going from 1024 to 700 extends the rail
    // and clears the flag; going on from 700 to 600 leaves the rail's state alone. A window that
    // starts narrow does not enter, as the flag begins false.
    if (narrow && m_wideAtLastBuild) {
        m_context.ui().setRailExtended(true);
        m_wideAtLastBuild = false;
    }
    if (!narrow) {
        m_wideAtLastBuild = true;
        // The fixed rail returns in the wide layout, so the drawer must not stay open over it.
        closeDrawer();
    }
    m_narrow = narrow;
    m_appBar->setVisible(narrow);
    m_railBlock->setVisible(!narrow);
}

void AppView::placeOverlays() {
    const QRect body = m_body->geometry();
    m_drawer->setGeometry(body);
    // The block is a child of the drawer, so its position is relative to the drawer and starts at
    // 0, 0, while the body's geometry is in the shell's coordinates.
    m_drawerBlock->setGeometry(0, 0, m_drawerRail->railWidth(), body.height());
    if (m_barrier)
        m_barrier->setGeometry(body);
}

bool AppView::eventFilter(QObject *watched, QEvent *event) {
    // A tap on the drawer's free part (beside the rail) closes it.
    if (watched == m_drawer && event->type() == QEvent::MouseButtonRelease) {
        closeDrawer();
        return true;
    }
    // The shade is painted in place of the drawer's own paint event. The rail is a child and is
    // painted after it, so it is not darkened.
    if (watched == m_drawer && event->type() == QEvent::Paint) {
        QPainter p(m_drawer);
        p.fillRect(m_drawer->rect(), QColor(0, 0, 0, 80));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AppView::followBlock() {
    const auto [blocked, dismissible] = m_context.ui().blockApp();
    m_railBlock->setBlocked(blocked);
    m_drawerBlock->setBlocked(blocked);
    // Either flag calls for a barrier: {true, false} blocks the rails and ignores taps, {false,
    // true} leaves the rails unblocked and goes with a tap, and {false, false} removes it.
    if (!blocked && !dismissible) {
        if (m_barrier) {
            m_barrier->hide();
            // A tap can lead here from the barrier's own mouse handler, so deletion waits for the
            // event loop. The pointer is cleared at once, so the next block makes a new barrier.
            m_barrier->deleteLater();
            m_barrier = nullptr;
        }
        return;
    }
    // A barrier already shown serves a change of block kind too, since its tap handler reads the
    // state at the moment of the tap.
    if (m_barrier)
        return;
    auto *barrier = new Barrier(
        [this] {
            // Only a dismissible block goes with a tap; a system dialog's block stays.
            if (!m_context.ui().blockApp().first)
                m_context.ui().setBlockApp({false, false});
        },
        nullptr);
    m_barrier = new AnimatedEntry(barrier, AnimationType::fadeIn, std::chrono::milliseconds(kBarrierDelayMs), this);
    m_barrier->setObjectName(QStringLiteral("blockOverlay"));
    // m_barrier must be set before this call to get its geometry. A child added to a visible
    // parent stays hidden until show().
    placeOverlays();
    m_barrier->show();
    m_barrier->raise();
}

} // namespace corvane
