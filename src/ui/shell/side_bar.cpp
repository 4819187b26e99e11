/*
 * Builds the rail once, then keeps it in step with the shared UI state. A tap on a page entry or
 * on the toggle changes only UiState; its signals come back to followExtension() and
 * followSelection(), which update the widgets, so a drawer and a side rail on the same state stay
 * alike. A change of extension rebuilds the header, tells the kept entries to move their labels
 * and animates the railWidth property. Signing out is passed on as a signal for the owner to act
 * on.
 */
#include "ui/shell/side_bar.h"

#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/ui_state.h"
#include "ui/kit/buttons.h"
#include "ui/shell/sidebar_entry.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace corvane {

namespace {

OutlineIcon iconFor(const QString &name) {
    if (name == QLatin1String("articles"))
        return OutlineIcon::tag;
    if (name == QLatin1String("shopping-cart"))
        return OutlineIcon::cart;
    if (name == QLatin1String("settings"))
        return OutlineIcon::settings;
    // An icon name not listed above gets the home icon, so a new entry needs its own case here.
    return OutlineIcon::home;
}

// The program's logo; the shop icon stands in for the image, with the version below it.
class RailLogo : public QWidget {
public:
    RailLogo(bool small, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_small(small)
        , m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("railLogo"));
        setCursor(Qt::PointingHandCursor);
        // The small form paints the icon alone, so its version text moves to the tooltip.
        setFixedHeight(small ? 40 : 72);
        if (small)
            setToolTip(SideBar::kVersion);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double size = m_small ? 35 : 44;
        if (m_small) {
            OutlineIcons::paint(p, QRectF((width() - size) / 2, (height() - size) / 2, size, size), OutlineIcon::store,
                                Qt::white);
            return;
        }
        // Icon and name form a block 145 wide, centred as one. At the extended width of 200 it
        // starts at 27.5, and the name starts at 27.5 + 44 + 6 = 77.5 with 95 left for it.
        const double left = (width() - 145) / 2.0;
        OutlineIcons::paint(p, QRectF(left, 4, size, size), OutlineIcon::store, Qt::white);
        QFont brand(FontFamilies::bold);
        brand.setPixelSize(20);
        p.setFont(brand);
        p.setPen(Qt::white);
        p.drawText(QRectF(left + size + 6, 4, 145 - size - 6, size), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Corvane"));
        QFont version(FontFamilies::regular);
        version.setPixelSize(10);
        p.setFont(version);
        p.setPen(AppColors::white(70));
        p.drawText(QRectF(left, 4 + size, 145, height() - size - 4), Qt::AlignRight | Qt::AlignTop, SideBar::kVersion);
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && m_onTap)
            m_onTap();
    }

private:
    bool m_small;
    std::function<void()> m_onTap;
};

QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(AppColors::divider.height);
    // A plain child widget paints no background of its own; without this the palette colour set
    // below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, AppColors::divider.color);
    line->setPalette(palette);
    return line;
}

} // namespace

SideBar::SideBar(AppContext &context, bool drawer, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_drawer(drawer)
    , m_animation(new QPropertyAnimation(this, "railWidth", this)) {
    setObjectName(drawer ? QStringLiteral("drawerRail") : QStringLiteral("sideRail"));
    UiState &ui = context.ui();
    const bool extended = ui.railExtended();
    m_animation->setDuration(kAnimationMs);
    // Set directly, so that a new rail stands at its final width without an animation.
    setRailWidth(extended ? kExtendedWidth : kCollapsedWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // The header has a widget and layout of its own so that buildHeader() can empty and refill it
    // while the entries below stay in place.
    m_header = new QWidget(this);
    m_headerLayout = new QVBoxLayout(m_header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_header);
    buildHeader(m_headerLayout);
    column->addSpacing(8);
    column->addWidget(divider(this));
    column->addSpacing(8);
    for (const SidebarItem &item : ui.sidebarItems()) {
        SidebarEntry::Options options;
        options.icon = iconFor(item.icon);
        options.label = item.label;
        options.index = item.index;
        options.collapsedTooltip = item.label;
        // Copied for the lambda, which is called long after the loop's reference is gone.
        const int index = item.index;
        auto *entry = new SidebarEntry(
            options, extended, [this, index] { m_context.ui().selectPage(index); }, this);
        entry->setObjectName(QStringLiteral("railEntry") + QString::number(index));
        column->addWidget(entry);
        column->addSpacing(8);
        m_pages.append(entry);
    }
    column->addStretch(1);
    column->addWidget(divider(this));
    column->addSpacing(5);
    SidebarEntry::Options signOut;
    signOut.icon = OutlineIcon::logout;
    signOut.label = kSignOut;
    signOut.index = 45; // no page: never drawn as selected
    signOut.height = 70;
    signOut.collapsedTooltip = kSignOut;
    m_signOut = new SidebarEntry(
        signOut, extended, [this] { emit signOutRequested(); }, this);
    m_signOut->setObjectName(QStringLiteral("railSignOut"));
    column->addWidget(m_signOut);
    column->addSpacing(5);
    // In the drawer form m_toggle stays null, which is why followExtension() tests it.
    if (!drawer) {
        m_toggle = Buttons::floatingButton(extended ? OutlineIcon::chevronLeft : OutlineIcon::chevronRight,
                                           [this] { m_context.ui().setRailExtended(!m_context.ui().railExtended()); });
        m_toggle->setObjectName(QStringLiteral("railToggle"));
        m_toggle->setParent(this);
        column->addWidget(m_toggle, 0, Qt::AlignHCenter);
    }
    connect(&ui, &UiState::railExtendedChanged, this, &SideBar::followExtension);
    connect(&ui, &UiState::selectedPageChanged, this, &SideBar::followSelection);
    // The signal reports later changes only, so the page already selected is marked here.
    followSelection();
}

// Runs at construction and at each change of extension, because logo and profile differ in form
// and height between the two. Name and role are read from the preferences here, so a change to
// them shows at the next rebuild.
void SideBar::buildHeader(QVBoxLayout *column) {
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once because deletion waits for the event loop; old and new header would
            // otherwise be visible together.
            w->hide();
            w->deleteLater();
        }
        // Deleting the layout item frees only the item taken out of the layout, not the widget it
        // held.
        delete item;
    }
    const bool extended = m_context.ui().railExtended();
    auto toArticles = [this] { m_context.ui().navigateToRoute(); };
    if (!extended)
        column->addSpacing(10);
    // These pointers are replaced at each rebuild, so a caller must not keep what logo() or
    // profileEntry() returned across a change of extension.
    m_logo = new RailLogo(!extended, toArticles, m_header);
    column->addWidget(m_logo);
    SidebarEntry::Options profile;
    profile.icon = OutlineIcon::person;
    profile.label = Preferences::username();
    profile.profile = true;
    profile.subtitle = Preferences::rol();
    profile.index = 99; // no page: never drawn as selected
    profile.height = extended ? 64 : 48;
    profile.collapsedTooltip = QStringLiteral("Perfil");
    m_profile = new SidebarEntry(profile, extended, {}, m_header);
    m_profile->setObjectName(QStringLiteral("railProfile"));
    m_profile->setCursor(Qt::ArrowCursor);
    column->addWidget(m_profile);
}

// The animation calls this through the railWidth property at each step. The fixed width makes the
// surrounding layout follow, and m_width remembers where the rail stands.
void SideBar::setRailWidth(int width) {
    m_width = width;
    setFixedWidth(width);
}

void SideBar::followExtension(bool extended) {
    buildHeader(m_headerLayout);
    for (SidebarEntry *entry : m_pages)
        entry->setExtended(extended);
    m_signOut->setExtended(extended);
    if (m_toggle)
        m_toggle->setLook(Buttons::floatingLook(extended ? OutlineIcon::chevronLeft : OutlineIcon::chevronRight, true,
                                                FloatingButtonOptions{}, AppTheme::current()));
    m_animation->stop();
    // Starting from the present width avoids a jump when the extension is flipped midway: a rail
    // caught at 120 while opening goes from 120 back to 70, again over the full 300 ms.
    m_animation->setStartValue(m_width);
    m_animation->setEndValue(extended ? kExtendedWidth : kCollapsedWidth);
    m_animation->start();
}

// Only the page entries are told. The profile and sign-out entries never receive a selection,
// whatever their index.
void SideBar::followSelection() {
    const int selected = m_context.ui().selectedIndex();
    for (SidebarEntry *entry : m_pages)
        entry->setSelectedIndex(selected);
}

void SideBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().canvas);
}

} // namespace corvane
