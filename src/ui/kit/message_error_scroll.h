#pragma once

#include "ui/kit/outline_icons.h"

#include <QWidget>

#include <optional>

namespace corvane {

class AppTextLabel;

// The centred notice a screen shows in place of its content for a failed load or an empty
// or unconfigured state: an icon (the warning of the danger message by default), the title
// and the message, fading in.
class MessageErrorScroll : public QWidget {
    Q_OBJECT
public:
    MessageErrorScroll(const QString &title, const QString &message, std::optional<OutlineIcon> icon = std::nullopt,
                       QWidget *parent = nullptr);

    OutlineIcon icon() const { return m_icon; }
    AppTextLabel *titleLabel() const { return m_title; }
    AppTextLabel *messageLabel() const { return m_message; }

private:
    OutlineIcon m_icon;
    AppTextLabel *m_title;
    AppTextLabel *m_message;
};

} // namespace corvane
