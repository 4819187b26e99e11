#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// One component rule of an ERP package. The writer leaves out absent members.
struct Mixer {
    std::optional<qint64> quantity{}; // the component's quantity in one package
    bool included = false;
    bool print = false;
    std::optional<qint64> selections{};
    std::optional<QString> id{};
    std::optional<QString> parentId{};  // the package product's key
    std::optional<QString> productId{}; // the component product's key
    std::optional<qint64> order{};
    std::optional<qint64> maximum{};
    std::optional<qint64> minimum{};
    std::optional<qint64> totalIncluded{};
    std::optional<QString> tagName{};

    static Mixer fromJson(const Json &json);
    Json toJson() const;
};

// One group of component rules. The writer leaves out absent members.
struct MixersDetails {
    std::optional<std::vector<Mixer>> mixers{};

    static MixersDetails fromJson(const Json &json);
    Json toJson() const;
};

// Each element (an object) read as a Mixer; throws JsonReadError for a non-list.
std::vector<Mixer> listMixersFromJson(const Json &array);

} // namespace corvane
