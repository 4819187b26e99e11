#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

namespace corvane {

// A failure raised with a Spanish message inside the cloud clients. Its text form, wherever it
// is logged, shown or handed on as an error text, is "Exception: " followed by the message.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    virtual QString message() const { return QString::fromUtf8(what()); }
    virtual QString text() const { return QStringLiteral("Exception: ") + message(); }
};

// The text form of any caught failure: Failure::text() (subclasses give their own form), else
// "Exception: " followed by the failure's message.
QString failureText(const std::exception &failure);
QString failureText(const std::exception_ptr &failure);

} // namespace corvane
