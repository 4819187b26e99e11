#include "ui/shell/menu_view.h"

#include "state/app_context.h"
#include "state/ui_state.h"
#include "ui/shell/page_factory.h"

#include <QVBoxLayout>

namespace corvane {

MenuView::MenuView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("menuView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&context.ui(), &UiState::selectedPageChanged, this, &MenuView::showSelected);
    showSelected();
}

QString MenuView::route() const {
    return m_page ? m_page->property("route").toString() : QString();
}

void MenuView::showSelected() {
    if (m_page) {
        // The old page may still be inside one of its own handlers: it goes on the next turn.
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = PageFactory::make(m_context, m_context.ui().selectedPage(), this);
    m_layout->addWidget(m_page);
    m_page->show();
    emit pageChanged(m_page);
}

} // namespace corvane
