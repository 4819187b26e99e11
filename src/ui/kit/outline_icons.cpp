/*
 * Draws the kit's icons from vector paths, so one set of shapes serves different sizes and
 * colours. Each icon is described on a 24 x 24 grid as a stroked path and a filled path, and
 * painting maps that grid onto a centred square in the target box. Pixmaps are made by painting
 * onto a transparent surface, and icons by bundling two such pixmaps of different density. Nothing
 * is cached: the paths are built again on each paint.
 */
#include "ui/kit/outline_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace corvane {

namespace {

// Each icon on a 24 x 24 grid, stroked with width 1.8 (a few parts filled).
struct IconPaths {
    QPainterPath stroke;
    // Painted after the stroke and without a pen; it may be empty.
    QPainterPath fill;
};

QPainterPath circle(double cx, double cy, double r) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

// Nothing closes the path automatically, so a closed outline repeats its first point as the last
// one. An empty list gives an empty path.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath p;
    bool first = true;
    for (const QPointF &point : points) {
        if (first)
            p.moveTo(point);
        else
            p.lineTo(point);
        first = false;
    }
    return p;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

// Coordinates run right and down from the top left corner. A value without a case leaves both
// paths empty, and painting it shows nothing.
IconPaths pathsFor(OutlineIcon icon) {
    IconPaths i;
    QPainterPath &s = i.stroke;
    switch (icon) {
    case OutlineIcon::block:
        s.addPath(circle(12, 12, 9));
        // The slash ends on the circle: 6.4 from the centre along each axis is about 9.05 away,
        // against a radius of 9.
        s.addPath(polyline({{5.6, 5.6}, {18.4, 18.4}}));
        break;
    case OutlineIcon::tag:
        s.addPath(polyline({{3, 3}, {11.5, 3}, {21, 12.5}, {12.5, 21}, {3, 11.5}, {3, 3}}));
        i.fill.addPath(circle(7.5, 7.5, 1.5));
        break;
    case OutlineIcon::warning:
        s.addPath(polyline({{12, 3}, {22, 20.5}, {2, 20.5}, {12, 3}}));
        s.addPath(polyline({{12, 9.5}, {12, 14.5}}));
        // With its round cap the bar above reaches y 15.4 and the dot starts at 16.4, so a gap
        // stays visible between them.
        i.fill.addPath(circle(12, 17.5, 1.1));
        break;
    case OutlineIcon::moreVert:
        // Drawn with fills alone; the stroke path stays empty.
        i.fill.addPath(circle(12, 5, 1.8));
        i.fill.addPath(circle(12, 12, 1.8));
        i.fill.addPath(circle(12, 19, 1.8));
        break;
    case OutlineIcon::calendar:
        s.addPath(roundedRect(3, 5, 18, 16, 2));
        s.addPath(polyline({{3, 10}, {21, 10}}));
        s.addPath(polyline({{8, 3}, {8, 7}}));
        s.addPath(polyline({{16, 3}, {16, 7}}));
        break;
    case OutlineIcon::close:
        s.addPath(polyline({{6, 6}, {18, 18}}));
        s.addPath(polyline({{18, 6}, {6, 18}}));
        break;
    case OutlineIcon::info:
        s.addPath(circle(12, 12, 9));
        s.addPath(polyline({{12, 11}, {12, 17}}));
        i.fill.addPath(circle(12, 7.7, 1.1));
        break;
    case OutlineIcon::eye:
    case OutlineIcon::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // A quadratic curve passes only halfway to its control point, so the lid peaks at y 7, not
        // 2. The lower curve mirrors it at y 17.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        s.addPath(eye);
        s.addPath(circle(12, 12, 3.2));
        if (icon == OutlineIcon::eyeOff)
            s.addPath(polyline({{4, 4}, {20, 20}}));
        break;
    }
    case OutlineIcon::arrowDown:
        s.addPath(polyline({{6, 9}, {12, 15}, {18, 9}}));
        break;
    case OutlineIcon::arrowUp:
        s.addPath(polyline({{6, 15}, {12, 9}, {18, 15}}));
        break;
    case OutlineIcon::check:
        s.addPath(polyline({{5, 12.5}, {10, 17.5}, {19.5, 7}}));
        break;
    case OutlineIcon::search:
        s.addPath(circle(10.5, 10.5, 6.5));
        s.addPath(polyline({{15.5, 15.5}, {21, 21}}));
        break;
    case OutlineIcon::sync: {
        QPainterPath arc;
        // Angles run anticlockwise from three o'clock. Moving to the start of the arc first is
        // needed because arcTo would otherwise draw a line to it from the origin.
        arc.arcMoveTo(QRectF(4, 4, 16, 16), 30);
        arc.arcTo(QRectF(4, 4, 16, 16), 30, 150);
        s.addPath(arc);
        QPainterPath arc2;
        arc2.arcMoveTo(QRectF(4, 4, 16, 16), 210);
        arc2.arcTo(QRectF(4, 4, 16, 16), 210, 150);
        s.addPath(arc2);
        // The middle point is the tip of the arrow and lies where the first arc ends, at 180
        // degrees. The other arrow meets the second arc at (20, 12) in the same way.
        s.addPath(polyline({{4, 8}, {4, 12}, {7.5, 10.5}}));
        s.addPath(polyline({{20, 16}, {20, 12}, {16.5, 13.5}}));
        break;
    }
    case OutlineIcon::settings:
        s.addPath(circle(12, 12, 3));
        for (int k = 0; k < 8; ++k) {
            QTransform t;
            // The rotation applies to the points first and the shift to the centre after it, so
            // the spokes turn about (12, 12). For k = 2 the outer end (0, -9.5) lands on (21.5,
            // 12).
            t.translate(12, 12);
            t.rotate(45.0 * k);
            s.addPath(t.map(polyline({{0, -6}, {0, -9.5}})));
        }
        s.addPath(circle(12, 12, 6.5));
        break;
    case OutlineIcon::logout:
        s.addPath(polyline({{10, 4}, {4, 4}, {4, 20}, {10, 20}}));
        s.addPath(polyline({{9, 12}, {21, 12}}));
        s.addPath(polyline({{17, 8}, {21, 12}, {17, 16}}));
        break;
    case OutlineIcon::store:
        s.addPath(polyline({{3, 9}, {4.5, 4}, {19.5, 4}, {21, 9}, {3, 9}}));
        s.addPath(polyline({{4.5, 9}, {4.5, 20}, {19.5, 20}, {19.5, 9}}));
        s.addPath(polyline({{10, 20}, {10, 14}, {14, 14}, {14, 20}}));
        break;
    case OutlineIcon::person: {
        s.addPath(circle(12, 8, 4));
        QPainterPath body;
        body.moveTo(4, 21);
        // The curve rises to y 16.5, which leaves the shoulders clear of the head, whose lower
        // edge is at 12.
        body.cubicTo(4, 15, 20, 15, 20, 21);
        s.addPath(body);
        break;
    }
    case OutlineIcon::lock: {
        s.addPath(roundedRect(5, 10, 14, 11, 2));
        QPainterPath shackle;
        shackle.moveTo(8, 10);
        shackle.lineTo(8, 7);
        // The arch peaks at y 3.25, and its legs end on the top edge of the body at y 10.
        shackle.cubicTo(8, 2, 16, 2, 16, 7);
        shackle.lineTo(16, 10);
        s.addPath(shackle);
        break;
    }
    case OutlineIcon::link:
        // A radius of half the height makes each link a pill; the two overlap between x 11.5 and
        // 12.5.
        s.addPath(roundedRect(2.5, 8.5, 10, 7, 3.5));
        s.addPath(roundedRect(11.5, 8.5, 10, 7, 3.5));
        break;
    case OutlineIcon::mail:
        s.addPath(roundedRect(3, 5, 18, 14, 2));
        s.addPath(polyline({{3, 6}, {12, 13}, {21, 6}}));
        break;
    case OutlineIcon::add:
        s.addPath(polyline({{12, 5}, {12, 19}}));
        s.addPath(polyline({{5, 12}, {19, 12}}));
        break;
    case OutlineIcon::edit:
        s.addPath(polyline({{4, 20}, {4, 16}, {15, 5}, {19, 9}, {8, 20}, {4, 20}}));
        s.addPath(polyline({{13, 7}, {17, 11}}));
        break;
    case OutlineIcon::trash:
        s.addPath(polyline({{4, 6}, {20, 6}}));
        s.addPath(polyline({{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}}));
        s.addPath(polyline({{6, 6}, {7, 21}, {17, 21}, {18, 6}}));
        break;
    case OutlineIcon::download:
        s.addPath(polyline({{12, 3}, {12, 15}}));
        s.addPath(polyline({{7, 10}, {12, 15}, {17, 10}}));
        s.addPath(polyline({{4, 17}, {4, 20}, {20, 20}, {20, 17}}));
        break;
    case OutlineIcon::help: {
        s.addPath(circle(12, 12, 9));
        QPainterPath q;
        q.moveTo(9.3, 9.5);
        q.cubicTo(9.3, 6, 14.7, 6, 14.7, 9.5);
        // The hook finishes at (12, 14), straight above the dot.
        q.cubicTo(14.7, 11.5, 12, 11.5, 12, 14);
        s.addPath(q);
        i.fill.addPath(circle(12, 17.3, 1.1));
        break;
    }
    case OutlineIcon::image:
        s.addPath(roundedRect(3, 4, 18, 16, 2));
        s.addPath(polyline({{3, 17}, {9, 11}, {14, 16}, {16.5, 13.5}, {21, 18}}));
        s.addPath(circle(15.5, 8.5, 1.5));
        break;
    case OutlineIcon::filter:
        s.addPath(polyline({{3, 5}, {21, 5}, {14, 13}, {14, 20}, {10, 18}, {10, 13}, {3, 5}}));
        break;
    case OutlineIcon::database: {
        QPainterPath top;
        top.addEllipse(QRectF(4, 3, 16, 5));
        s.addPath(top);
        // The sides start at y 5.5, the middle of the top ellipse, where it is widest and touches
        // x 4 and 20.
        s.addPath(polyline({{4, 5.5}, {4, 18.5}}));
        s.addPath(polyline({{20, 5.5}, {20, 18.5}}));
        QPainterPath mid;
        mid.moveTo(4, 12);
        mid.cubicTo(4, 15.5, 20, 15.5, 20, 12);
        s.addPath(mid);
        QPainterPath bottom;
        bottom.moveTo(4, 18.5);
        bottom.cubicTo(4, 22, 20, 22, 20, 18.5);
        s.addPath(bottom);
        break;
    }
    case OutlineIcon::cart:
        s.addPath(polyline({{2, 3}, {5, 3}, {7.5, 15}, {18.5, 15}, {21, 7}, {6, 7}}));
        s.addPath(circle(9, 19.5, 1.5));
        s.addPath(circle(17, 19.5, 1.5));
        break;
    case OutlineIcon::chevronLeft:
        s.addPath(polyline({{15, 5}, {8, 12}, {15, 19}}));
        break;
    case OutlineIcon::chevronRight:
        s.addPath(polyline({{9, 5}, {16, 12}, {9, 19}}));
        break;
    case OutlineIcon::home:
        s.addPath(polyline({{3, 11}, {12, 3.5}, {21, 11}}));
        s.addPath(polyline({{5.5, 9}, {5.5, 20}, {18.5, 20}, {18.5, 9}}));
        break;
    case OutlineIcon::cloud: {
        QPainterPath c;
        c.moveTo(7, 19);
        c.cubicTo(1.5, 19, 1.5, 11.5, 7, 11.5);
        c.cubicTo(7.5, 5, 16.5, 5, 17, 11);
        c.cubicTo(22.5, 11, 22.5, 19, 17, 19);
        // Draws the flat base from (17, 19) back to the start.
        c.closeSubpath();
        s.addPath(c);
        break;
    }
    case OutlineIcon::play:
        s.addPath(circle(12, 12, 9));
        s.addPath(polyline({{10, 8.5}, {15.5, 12}, {10, 15.5}, {10, 8.5}}));
        break;
    case OutlineIcon::stop:
        s.addPath(circle(12, 12, 9));
        s.addPath(roundedRect(9, 9, 6, 6, 1));
        break;
    case OutlineIcon::logFile:
        s.addPath(polyline({{14, 3}, {6, 3}, {5, 4}, {5, 20}, {6, 21}, {18, 21}, {19, 20}, {19, 8}, {14, 3}}));
        // Folds the corner: together with the sheet's diagonal edge these two lines form a
        // triangle.
        s.addPath(polyline({{14, 3}, {14, 8}, {19, 8}}));
        s.addPath(polyline({{8.5, 12}, {15.5, 12}}));
        s.addPath(polyline({{8.5, 15.5}, {15.5, 15.5}}));
        break;
    case OutlineIcon::folder:
        s.addPath(polyline({{3, 6}, {3, 19}, {21, 19}, {21, 8}, {11.5, 8}, {9.5, 5}, {3, 5}, {3, 6}}));
        s.addPath(polyline({{3, 10.5}, {21, 10.5}}));
        break;
    case OutlineIcon::spreadsheet:
        s.addPath(polyline({{4, 3}, {20, 3}, {20, 21}, {4, 21}, {4, 3}}));
        s.addPath(polyline({{4, 9}, {20, 9}}));
        s.addPath(polyline({{4, 15}, {20, 15}}));
        s.addPath(polyline({{10, 3}, {10, 21}}));
        break;
    }
    return i;
}

} // namespace

// The enumerators carry the code points as their values, so a range test and a cast are enough.
// Both bounds are inclusive.
std::optional<OutlineIcon> OutlineIcons::fromCodePoint(char32_t codePoint) {
    if (codePoint < kFirst || codePoint > kLast)
        return std::nullopt;
    return static_cast<OutlineIcon>(codePoint);
}

void OutlineIcons::paint(QPainter &painter, const QRectF &box, OutlineIcon icon, const QColor &color) {
    // The icon stays square and centred in an uneven box. In a 40 x 20 box the side is 20, the
    // drawing starts 10 from the left, and the 1.8 stroke comes out 1.5 wide.
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    const IconPaths paths = pathsFor(icon);
    // The painter belongs to the caller, so its transform, pen, brush and hints are put back at
    // the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifts before scaling, because the offset is in the caller's units and not in grid units.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(paths.stroke);
    if (!paths.fill.isEmpty()) {
        // With the pen left on, each dot would grow by half the stroke width, 0.9 on the grid.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(paths.fill);
    }
    painter.restore();
}

QPixmap OutlineIcons::pixmap(OutlineIcon icon, int size, const QColor &color, qreal devicePixelRatio) {
    // The size is in logical pixels: 24 at a ratio of 2.0 allocates 48 x 48.
    QPixmap result(QSize(size, size) * devicePixelRatio);
    // Set before the painter is opened, so painting uses logical coordinates and the box below
    // stays at the requested size.
    result.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap starts with undefined content, so it must be cleared before anything is drawn
    // over it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(painter, QRectF(0, 0, size, size), icon, color);
    return result;
}

QIcon OutlineIcons::icon(OutlineIcon icon, const QColor &color, int size) {
    QIcon result;
    // Holds two densities, so that QIcon can choose a sharp one on normal and high density
    // screens: size 16 gives 16 and 32 pixels.
    result.addPixmap(pixmap(icon, size, color, 1.0));
    result.addPixmap(pixmap(icon, size, color, 2.0));
    return result;
}

} // namespace corvane
