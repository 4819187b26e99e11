#pragma once

#include <QString>

namespace corvane {

// A cash register of the ERP: its identifier and name.
struct CajaCobro {
    QString id{};
    QString nombre{};
};

} // namespace corvane
