#pragma once

#include "state/sidebar_item.h"

#include <QWidget>

namespace corvane {

class AppContext;

// Makes the page of a rail entry, new each time it is asked: "/articulos", "/ventas" and
// "/configuracion" each have their page; any other route shows the entry's label as a
// headline.
class PageFactory {
public:
    static QWidget *make(AppContext &context, const SidebarItem &item, QWidget *parent = nullptr);
};

} // namespace corvane
