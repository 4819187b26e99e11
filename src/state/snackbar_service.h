#pragma once

#include "state/message_sink.h"

#include <QObject>
#include <QString>

namespace corvane {

// The one way the outcome of an action reaches the user. Providers and screens call
// showCustomSnackBar; the service hands the message to the window's messenger (set once, after
// the first frame). Without a messenger, messages are dropped without error.
class SnackbarService : public QObject {
    Q_OBJECT

public:
    // Never shown: an internal failure text of the original program's collections.
    static inline const QString kSuppressedText = QStringLiteral("Bad state: Too many elements");

    using QObject::QObject;

    // The messenger that shows the messages; null detaches it (the window is going away).
    void setMessenger(MessageSink *messenger) { m_messenger = messenger; }
    bool hasMessenger() const { return m_messenger != nullptr; }

    // `withIcon`: the kind's icon stands before the text. Every message stays 3 seconds, so no
    // duration is taken.
    void showCustomSnackBar(const QString &message, bool withIcon, int maxLines = 2,
                            SnackBarType type = SnackBarType::info);

    void danger(const QString &message) { showCustomSnackBar(message, true, 2, SnackBarType::danger); }
    void success(const QString &message) { showCustomSnackBar(message, true, 2, SnackBarType::success); }

private:
    MessageSink *m_messenger = nullptr;
};

} // namespace corvane
