/*
 * Passes a message to the attached messenger, with at least one line allowed, so 0 becomes 1.
 */
#include "state/snackbar_service.h"

namespace corvane {

void SnackbarService::showCustomSnackBar(const QString &message, bool withIcon, int maxLines, SnackBarType type) {
    if (!m_messenger || message == kSuppressedText)
        return;
    m_messenger->show(UserMessage{message, withIcon, maxLines < 1 ? 1 : maxLines, type});
}

} // namespace corvane
