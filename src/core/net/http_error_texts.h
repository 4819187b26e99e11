#pragma once

#include <QString>
#include <QUrl>

#include <chrono>

namespace corvane {

// The Spanish texts of the transport failures, one per bound or kind, shared by both request
// paths. Addresses are shown without query, user information or fragment.
class HttpErrorTexts {
public:
    static QString shownUrl(const QUrl &url);
    // "200 ms", "120 s".
    static QString limitText(std::chrono::milliseconds limit);

    static QString invalidUrl(const QUrl &url);
    static QString insecure(const QUrl &url);
    static QString timeout(std::chrono::milliseconds limit, const QUrl &url);
    static QString stalled(std::chrono::milliseconds limit, const QUrl &url);
    static QString tooLarge(const QUrl &url, const QString &detail);
    static QString badAnswer(const QUrl &url, const QString &detail);
    static QString refused(const QUrl &url);
    static QString hostNotFound(const QUrl &url);
    static QString notDelivered(const QUrl &url, const QString &detail);
    static QString connectionLost(const QUrl &url);
    static QString tls(const QUrl &url, const QString &detail);
    static QString redirect(const QUrl &url, const QString &detail);
};

} // namespace corvane
