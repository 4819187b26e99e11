/*
 * Captures the messages that state code sends through a SnackbarService, so a test can compare the
 * whole sequence by value. The builders give expected messages, and the printer makes a failed
 * comparison readable.
 */
#pragma once

#include "state/message_sink.h"
#include "state/snackbar_service.h"

#include <QList>

#include <ostream>

namespace corvane {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in UserMessage's own
// namespace.
inline void PrintTo(const UserMessage &m, std::ostream *out) {
    *out << "{" << int(m.type) << ", \"" << m.text.toStdString() << "\", maxLines " << m.maxLines
         << (m.withIcon ? ", icon}" : "}");
}
} // namespace corvane

namespace corvane::test {

// Keeps every message handed to the window's messenger, in order.
class RecordingMessageSink : public MessageSink {
public:
    explicit RecordingMessageSink(SnackbarService &service)
        : m_service(service) {
        m_service.setMessenger(this);
    }
    // Calls back into the service, so the service must outlive the sink.
    ~RecordingMessageSink() override { m_service.setMessenger(nullptr); }
    RecordingMessageSink(const RecordingMessageSink &) = delete;
    RecordingMessageSink &operator=(const RecordingMessageSink &) = delete;

    void show(const UserMessage &message) override { messages.append(message); }

    QList<UserMessage> messages;

private:
    SnackbarService &m_service;
};

inline UserMessage danger(const QString &text) {
    return UserMessage{text, true, 2, SnackBarType::danger};
}
inline UserMessage success(const QString &text) {
    return UserMessage{text, true, 2, SnackBarType::success};
}

} // namespace corvane::test
