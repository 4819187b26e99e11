#pragma once

#include "core/json/json.h"
#include "erp/velnor_error.h"

#include <QString>

#include <optional>

namespace corvane {

// The result of the ERP REST transport. Its positional form (toList) is what the ERP code
// reads: 0 success flag (HTTP 200 to 300), 1 the answer text after data-member unwrapping or
// the failure's text, 2 host-failure flag, 3 HTTP status (500 when no answer came), and on
// success only 4 false, 5 the content type lower-cased, 6 the "cauth" header (or null).
struct VelnorRestResult {
    bool status = false;     // position 0
    QString data;            // position 1 ("data:", or "errors:" on an HTTP failure)
    bool failedHost = false; // position 2
    int code = 500;          // position 3
    // Positions 4 to 6, present only on success.
    QString mime;                 // position 5
    std::optional<QString> cauth; // position 6
    // Why no answer came (none for any answer): timeout, transport or noToken.
    ErpErrorKind failureKind = ErpErrorKind::none;
    // With a failure: the request certainly never reached the ERP (no token, no connection
    // could be made). Without it a failed write may have been delivered.
    bool notSent = false;

    int size() const { return status ? 7 : 4; }
    Json toList() const;

    static VelnorRestResult success(int code, QString data, QString mime, std::optional<QString> cauth);
    static VelnorRestResult httpFailure(int code, QString data);
    static VelnorRestResult transportFailure(QString text, ErpErrorKind kind);
};

} // namespace corvane
