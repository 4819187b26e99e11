/*
 * Builds the three outcomes of an ERP REST call and flattens them into a positional array.
 */
#include "erp/velnor_rest_result.h"

namespace corvane {

Json VelnorRestResult::toList() const {
    Json list = Json::array({status, data.toStdString(), failedHost, code});
    if (status) {
        list.push_back(false);
        list.push_back(mime.toStdString());
        // A missing header still takes its position as JSON null, so the array keeps the 7 entries
        // size() reports.
        list.push_back(cauth ? Json(cauth->toStdString()) : Json());
    }
    return list;
}

VelnorRestResult VelnorRestResult::success(int code, QString data, QString mime, std::optional<QString> cauth) {
    VelnorRestResult r;
    r.status = true;
    r.data = std::move(data);
    r.code = code;
    r.mime = std::move(mime);
    r.cauth = std::move(cauth);
    return r;
}

VelnorRestResult VelnorRestResult::httpFailure(int code, QString data) {
    VelnorRestResult r;
    r.data = std::move(data);
    r.code = code;
    return r;
}

VelnorRestResult VelnorRestResult::transportFailure(QString text, ErpErrorKind kind) {
    VelnorRestResult r;
    r.data = std::move(text);
    r.failedHost = true;
    // failedHost tells this 500 apart from a 500 the server really answered.
    r.code = 500;
    r.failureKind = kind;
    return r;
}

} // namespace corvane
