#pragma once

#include <QString>

namespace corvane {

// The kind of a message to the user; it decides the message's colour and icon.
enum class SnackBarType { info, alert, danger, success };

inline QString snackBarTypeName(SnackBarType type) {
    switch (type) {
    case SnackBarType::info:
        return QStringLiteral("info");
    case SnackBarType::alert:
        return QStringLiteral("alert");
    case SnackBarType::danger:
        return QStringLiteral("danger");
    case SnackBarType::success:
        return QStringLiteral("success");
    }
    return QStringLiteral("info");
}

} // namespace corvane
