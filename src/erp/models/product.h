#pragma once

#include "core/json/json.h"
#include "erp/models/mixer.h"
#include "erp/models/price_list_product.h"
#include "erp/models/stock_info.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

struct Product;

// A product's price map: list identifier to price, in the order of the answer's JSON object
// (the price rule takes the first entry), keys exactly as sent.
struct PriceMap {
    std::vector<std::pair<QString, double>> entries;

    bool isEmpty() const { return entries.empty(); }
    bool contains(const QString &key) const { return find(key) != nullptr; }
    // The price under `key`, or null.
    const double *find(const QString &key) const;
    bool operator==(const PriceMap &) const = default;
};

// A list of products as the package definition carries it: each element wraps its product in
// a member "product".
struct Products {
    std::vector<Product> products;

    // An object holding "products" (a list), or a bare list; anything else gives an empty
    // list. An element that is not an object, or whose "product" is absent or null, becomes
    // the blank product.
    static Products fromJson(const Json &json);
    Json toJson() const;
};

// The package definition inside a product.
struct ComboMixer {
    std::vector<Mixer> mixers;
    Products products;

    static ComboMixer fromJson(const Json &json);
    Json toJson() const;
};

// A product of the ERP. `uuid` is its key, which becomes the article's key.
struct Product {
    QString uuid{};
    QString sku{};
    QString description{}; // the article's name
    QString details{};     // the article's description
    QString categoryUuid{};
    QString departmentUuid{};
    QString imageUrl{};
    bool saleable = false;
    QString salesUnitUuid{};
    std::optional<double> available{};
    std::optional<double> stock{};
    qint64 type = 0; // 2 marks a package
    std::optional<PriceMap> prices{};
    std::optional<double> weight{};
    bool autoWeigh = false;
    bool bulk = false;
    std::optional<PriceListProduct> priceList{};
    std::optional<StockInfo> stockInfo{};
    // Absent only on the blank product; the reader gives an empty list for an absent member.
    std::optional<QStringList> tags{};
    std::optional<ComboMixer> mixers{}; // the package definition

    static Product fromJson(const Json &json);
    // The product that stands in for an unreadable list element.
    static Product blank() { return Product{}; }
    // Absent members left out, "prices" as an object in its own key order.
    Json toJson() const;
};

// Each element (an object) read as a Product; throws JsonReadError for a non-list.
std::vector<Product> productsListFromJson(const Json &array);

} // namespace corvane
