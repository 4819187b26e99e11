#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane {

// The expiry of a bearer token read as a JWT, without checking its signature: the payload
// (the second of exactly three dot-separated parts, Base64url with or without padding) is a
// JSON object whose member "exp" gives seconds since 1970-01-01 00:00 UTC.
struct JwtExpiry {
    std::optional<QDateTime> expiry; // UTC; absent when it could not be read
    QString error;                   // Spanish reason when absent (never holds the token)

    bool ok() const { return expiry.has_value(); }

    static JwtExpiry read(const QString &token);

private:
    static JwtExpiry decode(const QString &token);

public:
    // True when the token can be used as it is: its expiry is readable and `now` is before the
    // expiry minus `margin`. So a token expiring exactly `margin` from now must be renewed.
    static bool isUsable(const JwtExpiry &expiry, const QDateTime &nowUtc, std::chrono::seconds margin);
};

} // namespace corvane
