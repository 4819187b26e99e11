#pragma once

#include "ui/theme/app_text.h"

#include <QWidget>

namespace corvane {

// Draws an `AppText`: its style at the window's current scale, its alignment, at most its
// maximum lines, cut with an ellipsis (unless another overflow is given). Follows the window
// width and the theme while it lives.
class AppTextLabel : public QWidget {
    Q_OBJECT
public:
    explicit AppTextLabel(AppText text, QWidget *parent = nullptr);

    const AppText &appText() const { return m_text; }
    QString text() const { return m_text.text; }
    void setText(const QString &text);
    void setColor(std::optional<QColor> color);
    QColor effectiveColor() const;
    QFont effectiveFont() const { return m_text.style().font(); }
    // True when the last paint had to cut the text.
    bool isElided() const { return m_elided; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lineLimit() != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineLimit() const { return m_text.maxLines.value_or(0); }
    int lineSpacing() const;
    void refresh();

    AppText m_text;
    bool m_elided = false;
};

} // namespace corvane
