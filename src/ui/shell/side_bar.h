#pragma once

#include <QList>
#include <QWidget>

class QPropertyAnimation;
class QVBoxLayout;

namespace corvane {

class AppContext;
class KitButton;
class SidebarEntry;

// The navigation rail: the logo and the signed-in user, the three pages, and the sign-out
// entry. 70 wide collapsed and 200 extended (300 ms between); the side form ends with a
// button that flips the extension, the drawer form (narrow windows) has none. Selection and
// extension are the shared UI state, so the page area and other screens follow it.
class SideBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int railWidth READ railWidth WRITE setRailWidth)

public:
    static constexpr int kCollapsedWidth = 70;
    static constexpr int kExtendedWidth = 200;
    static constexpr int kAnimationMs = 300;
    static inline const QString kVersion = QStringLiteral("Versión 1.0.0");
    static inline const QString kSignOut = QStringLiteral("Cerrar sesión");

    SideBar(AppContext &context, bool drawer, QWidget *parent = nullptr);

    bool isDrawer() const { return m_drawer; }
    // The page entries, in rail order.
    const QList<SidebarEntry *> &pageEntries() const { return m_pages; }
    SidebarEntry *profileEntry() const { return m_profile; }
    SidebarEntry *signOutEntry() const { return m_signOut; }
    QWidget *logo() const { return m_logo; }
    KitButton *toggleButton() const { return m_toggle; }
    int railWidth() const { return m_width; }
    void setRailWidth(int width);

signals:
    // The sign-out entry was tapped.
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void followExtension(bool extended);
    void followSelection();

    AppContext &m_context;
    bool m_drawer;
    int m_width = kExtendedWidth;
    QWidget *m_logo = nullptr;
    QWidget *m_header = nullptr;
    QVBoxLayout *m_headerLayout = nullptr;
    SidebarEntry *m_profile = nullptr;
    QList<SidebarEntry *> m_pages;
    SidebarEntry *m_signOut = nullptr;
    KitButton *m_toggle = nullptr;
    QPropertyAnimation *m_animation;
};

} // namespace corvane
