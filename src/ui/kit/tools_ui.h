#pragma once

#include "ui/kit/blocked_widget.h"
#include "ui/kit/item_medal.h"
#include "ui/kit/status_indicator.h"

namespace corvane {

// Small shared pieces: the blocked wrapper, the status square and the tag chip.
class ToolsUi {
public:
    static BlockedWidget *blockedWidget(bool blocked, QWidget *child) { return new BlockedWidget(blocked, child); }
    static StatusIndicator *statusIndicator(const QColor &fill, const StatusIndicator::Options &options = {}) {
        return new StatusIndicator(fill, options);
    }
    static ItemMedal *itemMedal(const QString &text) { return new ItemMedal(text); }
};

} // namespace corvane
