#pragma once

#include "core/json/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// What one platform request gave, in the positional form both cloud transports share:
//   0 status      true for an answer with status 200 to 300 (both included)
//   1 text        the answer text after "data" unwrapping, or the failure's text
//   2 failedHost  true when no usable answer came (network, time limit, token renewal...)
//   3 code        the HTTP status, 500 when no answer came
//   4 isBase64    false, 5 mime (content type lower-cased), 6 cauth (header value or none):
//                 present on a success only, so a success has seven members and any other
//                 result four.
struct ApiResult {
    bool status = false;
    QString text;
    bool failedHost = false;
    int code = 0;
    std::optional<bool> isBase64{};
    std::optional<QString> mime{};
    std::optional<QString> cauth{}; // on a success: none when the answer has no "cauth" header
    // Not a position: the text decoded, when the transport already decoded it as JSON (so a
    // reader need not decode it again). Absent says nothing about the text.
    std::shared_ptr<const Json> value{};

    // Name of position 1: "data:" for a success or a host failure, "errors:" for an answer
    // with another status.
    QString textName() const { return status || failedHost ? QStringLiteral("data:") : QStringLiteral("errors:"); }
    int size() const { return mime ? 7 : 4; }

    static ApiResult success(QString text, int code, QString mime, std::optional<QString> cauth,
                             std::shared_ptr<const Json> value = {}) {
        return {true, std::move(text), false, code, false, std::move(mime), std::move(cauth), std::move(value)};
    }
    static ApiResult refused(QString text, int code) { return {false, std::move(text), false, code, {}, {}, {}, {}}; }
    static ApiResult hostFailure(QString text) { return {false, std::move(text), true, 500, {}, {}, {}, {}}; }
};

} // namespace corvane
