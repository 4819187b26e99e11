#pragma once

#include "ui/theme/text_style.h"

#include <QWidget>

namespace corvane {

// The frame of an outlined field: fill, an outline with rounded corners and a label that
// either rests inside the field or floats on the top edge in a gap of the outline.
class OutlinedBox : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill = Qt::transparent;
        QColor border = Qt::black;
        double borderWidth = 1.2;
        double radius = 10;
        double labelGap = 4;
        double paddingLeft = 10;
        double restingIndent = 0; // room taken by a leading icon
        TextStyle labelStyle{};
        QColor labelColor = Qt::black;
    };

    explicit OutlinedBox(QWidget *parent = nullptr);

    void setLook(const Look &look);
    const Look &look() const { return m_look; }
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setLabelFloating(bool floating);
    bool isLabelFloating() const { return m_floating; }
    // Where the content (the editor) goes, inside the outline.
    QRect contentRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont restingFont() const;
    QFont floatingFont() const;

    Look m_look;
    QString m_label;
    bool m_floating = false;
};

} // namespace corvane
