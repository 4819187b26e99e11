/*
 * Builds a centred icon, title and message inside a scroll area wrapped in an entry animation, all
 * in the constructor; equal stretches above and below hold the column in the middle and give way
 * when the content is taller than the view.
 */
#include "ui/kit/message_error_scroll.h"

#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

MessageErrorScroll::MessageErrorScroll(const QString &title, const QString &message, std::optional<OutlineIcon> icon,
                                       QWidget *parent)
    : QWidget(parent)
    , m_icon(icon.value_or(OutlineIcon::warning)) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 20, 16, 20);
    column->setSpacing(0);
    column->addStretch();
    auto *iconLabel = new QLabel(content);
    // Depends on whether an icon was passed, not on which one: an explicit warning icon gets the
    // theme's icon colour, not the danger colour.
    const QColor iconColor = icon ? AppTheme::current().iconColor : ColorsHelpers::getColorNavbar(SnackBarType::danger);
    iconLabel->setPixmap(OutlineIcons::pixmap(m_icon, 48, iconColor, 2.0));
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    AppText titleText = SysText::title(title);
    titleText.alignment = Qt::AlignHCenter;
    m_title = new AppTextLabel(titleText, content);
    column->addWidget(m_title);
    m_message = new AppTextLabel(SysText::simple(message, {.align = Qt::AlignHCenter}), content);
    column->addWidget(m_message);
    column->addStretch();

    // Scrolls when the space is short.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow to the viewport, without which the stretches would have no spare
    // height to share.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns the content's background filling on.
    content->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AnimatedEntry(scroll));
}

} // namespace corvane
