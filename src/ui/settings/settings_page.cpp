#include "ui/settings/settings_page.h"

#include "ui/kit/animated_entry.h"
#include "ui/kit/section_container.h"
#include "ui/kit/selectable_button.h"
#include "ui/settings/firebird_config_view.h"
#include "ui/settings/settings_placeholder_tab.h"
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
        setStyleSheet(QStringLiteral("#settingsTabStrip { background: %1; border-radius: 8px; }").arg(fill.name()));
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setStyleSheet(
            QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroll->setWidget(row);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }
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
        auto *button = new SelectableButton(
            i == 0, [this, i] { selectTab(i); }, tabs().at(i).name, tabs().at(i).icon);
        button->setObjectName(QStringLiteral("settingsTab%1").arg(i));
        // Full size always: a narrow strip scrolls instead of squeezing the names.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_buttons.append(button);
        rowLayout->addWidget(button);
    }
    rowLayout->addStretch(1);
    auto *strip = new AnimatedEntry(new TabStrip(row), AnimationType::fadeIn, kEntryDelay);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_contentHolder = new QWidget;
    m_contentHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *contentLayout = new QVBoxLayout(m_contentHolder);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    SectionOptions body;
    body.children = {strip, m_contentHolder};
    body.childrenSpacing = 15;
    body.paddingH = 20;
    body.paddingV = 16;

    // The page's column; the shell's page scaffold takes its place once the shell hosts it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(new SectionContainer(header));
    column->addWidget(new SectionContainer(body), 1);

    selectTab(0);
}

QStringList SettingsPage::tabNames() {
    QStringList names;
    for (const TabEntry &entry : tabs())
        names.append(entry.name);
    return names;
}

QWidget *SettingsPage::makeView(int index) {
    if (index == 0)
        return new FirebirdConfigView(m_context);
    return new SettingsPlaceholderTab(tabs().at(index).name);
}

void SettingsPage::selectTab(int index) {
    if (index < 0 || index >= tabs().size())
        return;
    m_current = index;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setSelected(i == index);
    if (m_entry) {
        // The previous tab's view goes with its unsaved input.
        m_entry->hide();
        m_contentHolder->layout()->removeWidget(m_entry);
        m_entry->deleteLater();
    }
    m_view = makeView(index);
    m_entry = new AnimatedEntry(m_view, AnimationType::fadeIn, kEntryDelay);
    m_contentHolder->layout()->addWidget(m_entry);
}

} // namespace corvane
