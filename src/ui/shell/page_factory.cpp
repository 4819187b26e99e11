/*
 * Picks a page by exact comparison of the entry's route and falls back to a centred headline, so
 * each route yields a widget, tagged with that route.
 */
#include "ui/shell/page_factory.h"

#include "ui/articles/article_page.h"
#include "ui/kit/app_text_label.h"
#include "ui/sales/sales_view.h"
#include "ui/settings/settings_page.h"
#include "ui/theme/sys_text.h"

#include <QVBoxLayout>

namespace corvane {

namespace {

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
        page = new SalesView(context, parent);
    else if (item.route == QLatin1String("/configuracion"))
        page = new SettingsPage(context, parent);
    else
        page = headline(item, parent);
    // MenuView::route() reads this dynamic property back, so the name must stay the same in both
    // places. It is set after the choice so that the headline carries it too.
    page->setProperty("route", item.route);
    return page;
}

} // namespace corvane
