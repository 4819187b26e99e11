#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

namespace corvane {

// How a single-choice dropdown looks, closed and open.
struct DropdownLook {
    QColor closedFill = Qt::transparent;
    std::optional<QColor> hoverFill{};
    QColor listFill = Qt::white;
    QColor border = Qt::transparent;
    double borderWidth = 1.2;
    QColor focusedBorder = Qt::transparent;
    double focusedBorderWidth = 1.2;
    double radius = 10;
    double listRadius = 10;
    QColor textColor = Qt::black;
    QColor hintColor = Qt::black;
    double fontSize = 12;
    double hintFontSize = 11.5;
    double errorFontSize = 12.5;
    std::optional<QString> floatingLabel{}; // always floating when set
    int arrowSize = 20;
    int arrowLift = 0;
    int menuHeight = 220;
    QMargins padding{15, 0, 15, 0};
    bool blockedIcon = false; // the disabled decoration's mark in place of the arrow
    QColor blockedIconColor = Qt::gray;
};

// The decorations of the asynchronous dropdown row.
class CustomDropdownStyle {
public:
    // Closed field with a 1.2 px white outline and radius 10, open list with radius 10; hint and
    // texts in the text colour at the font size (11.5 when none); messages at 12.5 when none.
    static DropdownLook decoration(const QColor &openFill, const QColor &textColor, const QColor &closedFill,
                                   std::optional<double> fontSize = std::nullopt);
    // The fill, a blocked icon in the text colour (else pale grey), header and hint in the text
    // colour at the font size.
    static DropdownLook disabledDecoration(const QColor &fill, std::optional<double> fontSize = std::nullopt,
                                           std::optional<QColor> textColor = std::nullopt);
};

} // namespace corvane
