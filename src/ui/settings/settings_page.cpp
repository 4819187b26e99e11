/*
 * Builds the configuration page once and afterwards replaces only the view of the selected tab.
 * The constructor makes a button for each entry of tabs(), puts the strip and an empty holder into
 * the page and ends with selectTab(0), which fills the holder. Later switches take the same path:
 * the buttons are marked, the old animated entry is retired with its view and a new pair is added.
 * An index stands for the same tab in tabs(), m_buttons and makeView(), so their orders must stay
 * aligned.
 */
#include "ui/settings/settings_page.h"

#include "ui/kit/animated_entry.h"
#include "ui/kit/section_container.h"
#include "ui/kit/selectable_button.h"
#include "ui/settings/corvane_config_view.h"
#include "ui/settings/erp_settings_tab.h"
#include "ui/settings/firebird_config_view.h"
#include "ui/settings/general_config_view.h"
#include "ui/shell/base_view.h"
#include "ui/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

namespace corvane {

namespace {

constexpr std::chrono::milliseconds kEntryDelay{150};

struct TabEntry {
    QString name;
    OutlineIcon icon;
};

// The list is built on the first call and shared from then on, so the returned reference stays
// usable between calls.
const QList<TabEntry> &tabs() {
    static const QList<TabEntry> entries{
        {QStringLiteral("Base de datos"), OutlineIcon::database},
        {QStringLiteral("Velnor"), OutlineIcon::store},
        {QStringLiteral("Corvane Web"), OutlineIcon::cloud},
        {QStringLiteral("General"), OutlineIcon::settings},
    };
    return entries;
}

// The strip's rounded box in the page's background colour.
class TabStrip : public QFrame {
public:
    explicit TabStrip(QWidget *row) {
        setFixedHeight(50);
        setObjectName(QStringLiteral("settingsTabStrip"));
        const QColor fill = AppTheme::current().scaffoldBackground;
        // The selector names this object, so the colour and the rounding are not inherited by the
        // widgets inside the strip.
        setStyleSheet(QStringLiteral("#settingsTabStrip { background: %1; border-radius: 8px; }").arg(fill.name()));
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("settingsTabScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // An opaque scroll area or row would paint over the strip's colour and its rounded
        // corners.
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // The scroll area takes ownership of the row here.
        scroll->setWidget(row);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }
};

// The page's column asks for the full width the page scaffold allows; the tab's view scrolls
// inside it.
class PageColumn : public QWidget {
public:
    // Only the width is fixed; the height still comes from the column's layout.
    QSize sizeHint() const override { return {BaseView::kSpaceBetweenMaxWidth, QWidget::sizeHint().height()}; }
};

} // namespace

SettingsPage::SettingsPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    SectionOptions header;
    header.title = kTitle;
    header.description = kDescription;
    header.paddingH = 20;
    header.paddingV = 16;

    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 4, 4, 4);
    rowLayout->setSpacing(8);
    for (int i = 0; i < tabs().size(); ++i) {
        // The index is captured by value, so each button keeps its own. The first one starts
        // selected, in line with the initial m_current of 0.
        auto *button = new SelectableButton(
            i == 0, [this, i] { selectTab(i); }, tabs().at(i).name, tabs().at(i).icon);
        button->setObjectName(QStringLiteral("settingsTab%1").arg(i));
        // Full size always: a narrow strip scrolls instead of squeezing the names.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_buttons.append(button);
        rowLayout->addWidget(button);
    }
    // The stretch takes the spare width, which keeps the buttons together on the left.
    rowLayout->addStretch(1);
    auto *strip = new AnimatedEntry(new TabStrip(row), AnimationType::fadeIn, kEntryDelay);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_contentHolder = new QWidget;
    m_contentHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *contentLayout = new QVBoxLayout(m_contentHolder);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    // The page fills the window without scrolling; the tab's view scrolls inside the body.
    auto *contentScroll = new QScrollArea;
    contentScroll->setObjectName(QStringLiteral("settingsContentScroll"));
    contentScroll->setFrameShape(QFrame::NoFrame);
    contentScroll->setWidgetResizable(true);
    contentScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentScroll->viewport()->setAutoFillBackground(false);
    contentScroll->setWidget(m_contentHolder);
    m_contentHolder->setAutoFillBackground(false);

    SectionOptions body;
    body.children = {strip, contentScroll};
    body.childrenSpacing = 15;
    body.paddingH = 20;
    body.paddingV = 16;

    // One column of the two sections in the page scaffold, which also brings the
    // synchronisation bar.
    auto *column = new PageColumn;
    // BaseView's spaceBetween layout looks for the vertical expand flag and gives such a section
    // the height left over; without it the column would keep its own height and the body could not
    // fill the window.
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(10);
    columnLayout->addWidget(new SectionContainer(header));
    // The stretch of 1 against the header's 0 sends the spare height to the body.
    columnLayout->addWidget(new SectionContainer(body), 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseView(context, {column}, 10, BaseView::Alignment::spaceBetween));

    // This has to come last, since it uses the buttons and the holder's layout made above.
    selectTab(0);
}

QStringList SettingsPage::tabNames() {
    QStringList names;
    for (const TabEntry &entry : tabs())
        names.append(entry.name);
    return names;
}

// Indexes 0 to 2 are tested and the rest fall through to the general view, so a fifth entry in
// tabs() would show that view too until it gets a branch here. The range check is done by
// selectTab().
QWidget *SettingsPage::makeView(int index) {
    if (index == 0)
        return new FirebirdConfigView(m_context);
    if (index == 1)
        return new ErpSettingsTab(m_context);
    if (index == 2)
        return new CorvaneConfigView(m_context);
    return new GeneralConfigView(m_context);
}

void SettingsPage::selectTab(int index) {
    // An index out of range leaves the current tab as it is. The current index itself is not
    // filtered out, so choosing it again also replaces its view.
    if (index < 0 || index >= tabs().size())
        return;
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(i == index);
    if (m_entry) {
        // The previous tab's view goes with its unsaved input.
        m_entry->hide();
        // deleteLater() frees the old entry only once control is back in the event loop, so code
        // of the old view still on the stack can finish. Until then it must be out of the layout,
        // or it would share the holder with the new entry.
        m_contentHolder->layout()->removeWidget(m_entry);
        m_entry->deleteLater();
    }
    m_view = makeView(index);
    m_entry = new AnimatedEntry(m_view, AnimationType::fadeIn, kEntryDelay);
    m_contentHolder->layout()->addWidget(m_entry);
}

} // namespace corvane
