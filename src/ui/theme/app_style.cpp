/*
 * Wraps the Fusion style, answering a few icon sizes and the tool tip delay itself and passing
 * every other query to the base style.
 */
#include "ui/theme/app_style.h"

#include <QStyleFactory>

namespace corvane {

// The proxy takes ownership of the Fusion style.
AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const {
    switch (metric) {
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return 20;
    case PM_ToolBarIconSize:
        return 24;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const {
    // In milliseconds: the pointer rests 400 ms before a tool tip appears.
    if (hint == SH_ToolTip_WakeUpDelay)
        return 400;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace corvane
