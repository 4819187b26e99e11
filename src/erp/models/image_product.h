#pragma once

#include "core/json/json.h"

#include <QString>

#include <vector>

namespace corvane {

// One image of an ERP product.
struct ImageProduct {
    QString uuid{};
    bool managed = false;
    bool selected = false;
    QString url{};

    static ImageProduct fromJson(const Json &json);
    Json toJson() const; // all four members
};

// The answer of the image query.
struct ImageList {
    std::vector<ImageProduct> listImages{};

    static ImageList fromJson(const Json &json);
    // {"listImages": <the JSON text of the images' list>}: a text member, not a nested array.
    Json toJson() const;
};

// Each element (an object) read as an ImageProduct; throws JsonReadError for a non-list.
std::vector<ImageProduct> imageProductListFromJson(const Json &array);
// The compact JSON text of the list of the images' writer maps.
QString imageProductToJson(const std::vector<ImageProduct> &images);

} // namespace corvane
