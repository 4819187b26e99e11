#pragma once

#include "ui/kit/outline_icons.h"

#include <QWidget>

namespace corvane {

// An information icon whose tooltip carries a description (centred, in the canvas colour).
class InfoIcon : public QWidget {
    Q_OBJECT
public:
    InfoIcon(const QString &description, int size, const QColor &color, QWidget *parent = nullptr,
             int maxTooltipWidth = 450);

    QString description() const { return m_description; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_description;
    QColor m_color;
};

} // namespace corvane
