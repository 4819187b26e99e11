#pragma once

#include "core/constants/enums.h"

#include <QMetaType>
#include <QString>

namespace corvane {

// One message to the user as the snack-bar service hands it on.
struct UserMessage {
    QString text;
    bool withIcon = true;
    int maxLines = 2;
    SnackBarType type = SnackBarType::info;
    bool operator==(const UserMessage &) const = default;
};

// Where messages are shown: the window's message overlay, or a recorder in tests. The sink
// shows them one after another in the order handed over.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const UserMessage &message) = 0;
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::UserMessage)
