#include "ui/shell/page_factory.h"

#include "state/app_context.h"
#include "state/engine_wiring.h"
#include "ui/articles/article_page.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/section_container.h"
#include "ui/sales/sales_view.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/base_view.h"
#include "ui/theme/sys_text.h"

#include <QVBoxLayout>

namespace corvane {

namespace {

// A page whose engine is not there yet (the stores were never handed over): its title card in
// the page frame, so the rail still leads somewhere.
QWidget *titledPage(AppContext &context, const SidebarItem &item, int spacing, BaseView::Alignment alignment,
                    QWidget *parent) {
    SectionOptions options;
    options.title = item.label;
    options.paddingH = 20;
    options.paddingV = 16;
    auto *card = new SectionContainer(options);
    card->setObjectName(QStringLiteral("pageTitleCard"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *page = new BaseView(context, {card}, spacing, alignment, parent);
    return page;
}

QWidget *headline(const SidebarItem &item, QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    AppText text = SysText::pageTitle(item.label);
    text.alignment = Qt::AlignCenter;
    layout->addWidget(new AppTextLabel(text, page), 0, Qt::AlignCenter);
    return page;
}

} // namespace

QWidget *PageFactory::make(AppContext &context, const SidebarItem &item, QWidget *parent) {
    QWidget *page = nullptr;
    if (item.route == QLatin1String("/articulos"))
        page = new ArticlePage(context, parent);
    else if (item.route == QLatin1String("/ventas"))
        page = context.engines().sales() ? static_cast<QWidget *>(new SalesView(context, parent))
                                         : titledPage(context, item, 2, BaseView::Alignment::start, parent);
    else if (item.route == QLatin1String("/configuracion"))
        page = new SettingsPage(context, parent);
    else
        page = headline(item, parent);
    page->setProperty("route", item.route);
    return page;
}

} // namespace corvane
