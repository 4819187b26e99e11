#pragma once

#include <QWidget>

namespace corvane {

class AnimatedEntry;
class AppContext;
class ArticleSyncReporter;
class AppTextLabel;
class BlockedWidget;
class MenuView;
class SideBar;

// The shell the user sees once signed in. Wide windows (768 and more) show the rail beside
// the page area; narrow ones an app bar titled with the page's label whose menu button opens
// the rail as a drawer. While the application is blocked (a system file dialog is open) a
// dark barrier covers rail and page; a dismissible block goes with one tap on it. While it is
// open the end of a manual article pass is reported to the user.
class AppView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNarrowBelow = 768;
    static constexpr int kBarrierDelayMs = 150;

    explicit AppView(AppContext &context, QWidget *parent = nullptr);

    bool isNarrow() const { return m_narrow; }
    QWidget *appBar() const { return m_appBar; }
    AppTextLabel *appBarTitle() const { return m_title; }
    SideBar *sideRail() const { return m_sideRail; }
    SideBar *drawerRail() const { return m_drawerRail; }
    bool isDrawerOpen() const;
    void openDrawer();
    void closeDrawer();
    MenuView *menu() const { return m_menu; }
    // Reports the end of a manual article pass.
    ArticleSyncReporter &syncReporter() const { return *m_reporter; }
    // The barrier, while one is shown.
    QWidget *barrier() const;

signals:
    // The sign-out entry of a rail was tapped.
    void signOutRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyWidth(int width);
    void followBlock();
    void placeOverlays();

    AppContext &m_context;
    QWidget *m_appBar;
    AppTextLabel *m_title;
    QWidget *m_body;
    BlockedWidget *m_railBlock;
    SideBar *m_sideRail;
    MenuView *m_menu;
    QWidget *m_drawer;
    BlockedWidget *m_drawerBlock;
    SideBar *m_drawerRail;
    AnimatedEntry *m_barrier = nullptr;
    ArticleSyncReporter *m_reporter;
    bool m_narrow = false;
    bool m_wideAtLastBuild = false;
};

} // namespace corvane
