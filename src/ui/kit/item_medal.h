#pragma once

#include <QWidget>

namespace corvane {

// A tag chip: fill 0xFF9AD92A (half transparent with a 1.5 px outline in the dark theme), a
// tag icon and the text at 11 points, both in the fill darkened (light) or lightened (dark).
class ItemMedal : public QWidget {
    Q_OBJECT
public:
    explicit ItemMedal(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor fill() const { return m_fill; }
    QColor foreground() const { return m_foreground; }
    std::optional<QColor> outline() const { return m_outline; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;

    QString m_text;
    QColor m_fill;
    QColor m_foreground;
    std::optional<QColor> m_outline;
};

} // namespace corvane
