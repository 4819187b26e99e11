#pragma once

#include "platform/base_repo.h"

namespace corvane {

// The account path's repository: BaseRepo with the body given as a JSON map.
class AuthRepo : public BaseRepo {
public:
    using BaseRepo::BaseRepo;

    // Encodes the map (none: no body) and sends it. Empty (nullopt) when the body cannot be
    // encoded: the request was never sent.
    QCoro::Task<std::optional<ApiResult>> responseAuthNW(QString path, std::optional<Json> bodyMap = std::nullopt,
                                                         QString method = QStringLiteral("POST"),
                                                         bool withOutHeader = false, bool secretBody = false);
};

} // namespace corvane
