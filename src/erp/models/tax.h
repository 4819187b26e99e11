#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane {

// A tax of the ERP. `rate` is a fraction (0.16); the article conversion turns it into a
// percentage.
struct Tax {
    double rate = 0.0;
    QString claveSat{}; // the tax's SAT code
    QString name{};
    QString type{}; // the factor type
    QString uuid{};

    static Tax fromJson(const Json &json);
    Json toJson() const;
};

} // namespace corvane
