/*
 * Fills a tab with a single titled section carrying a fixed notice; the stretch under it takes the
 * spare height and keeps the section at the top.
 */
#include "ui/settings/settings_placeholder_tab.h"

#include "ui/kit/section_container.h"

#include <QVBoxLayout>

namespace corvane {

SettingsPlaceholderTab::SettingsPlaceholderTab(const QString &name, QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SectionOptions options;
    options.title = name;
    options.description = kNote;
    options.paddingH = 20;
    options.paddingV = 20;
    layout->addWidget(new SectionContainer(options));
    layout->addStretch(1);
}

} // namespace corvane
