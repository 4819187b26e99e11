#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <optional>

class QPainter;

namespace corvane {

// The kit's outline icons, addressed by code points of the private-use area. Drawn with
// vector paths on a 24-unit grid, so they stay sharp at every size and take any colour.
enum class OutlineIcon : char32_t {
    block = 0xE000, // the unavailable mark of disabled buttons
    tag,
    warning,
    moreVert,
    calendar,
    close,
    info,
    eye,
    eyeOff,
    arrowDown,
    arrowUp,
    check,
    search,
    sync,
    settings,
    logout,
    store,
    person,
    lock,
    link,
    mail,
    add,
    edit,
    trash,
    download,
    help,
    image,
    filter,
    database,
    cart,
    chevronLeft,
    chevronRight,
    home,
    cloud,
    play,    // start a periodic synchronisation or the service
    stop,    // stop it
    logFile, // open a log
    folder,
    spreadsheet, // a sheet with its grid: the spreadsheet export
};

class OutlineIcons {
public:
    static constexpr char32_t kFirst = 0xE000;
    static constexpr char32_t kLast = static_cast<char32_t>(OutlineIcon::spreadsheet);

    static std::optional<OutlineIcon> fromCodePoint(char32_t codePoint);
    static char32_t codePoint(OutlineIcon icon) { return static_cast<char32_t>(icon); }

    // Draws the icon into `box` (kept square, centred) with strokes in `color`.
    static void paint(QPainter &painter, const QRectF &box, OutlineIcon icon, const QColor &color);
    static QPixmap pixmap(OutlineIcon icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);
    static QIcon icon(OutlineIcon icon, const QColor &color, int size = 24);
};

} // namespace corvane
