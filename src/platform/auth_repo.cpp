/*
 * Encodes an optional JSON map and hands it to getResponse, which turns its own failures into
 * results, so the handler here covers the encoding alone and nullopt cannot stand for a network
 * failure.
 */
#include "platform/auth_repo.h"

#include "core/helpers/failure.h"
#include "core/log/debug_output.h"

namespace corvane {

QCoro::Task<std::optional<ApiResult>> AuthRepo::responseAuthNW(QString path, std::optional<Json> bodyMap,
                                                               QString method, bool withOutHeader, bool secretBody) {
    std::optional<QString> body;
    try {
        if (bodyMap)
            body = toQString(dumpJson(*bodyMap));
    } catch (const std::exception &e) {
        DebugOutput::print(failureText(e));
        co_return std::nullopt;
    }
    const ApiResult result = co_await getResponse(path, body, method, withOutHeader, secretBody);
    co_return result;
}

} // namespace corvane
