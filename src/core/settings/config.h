#pragma once

#include <QString>

#include <optional>

namespace corvane {

// A settings row as the ERP client and the engines use it. Lists of entries are shared and
// changed in place (a renewed ERP token is written into the list the client holds).
struct Config {
    std::optional<qint64> id; // 0 for an entry that was never stored
    std::optional<qint64> empresaId;
    QString name;
    std::optional<QString> value;
    std::optional<qint64> sucursalId;

    bool operator==(const Config &) const = default;
};

} // namespace corvane
