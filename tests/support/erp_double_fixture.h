#pragma once

#include "core/json/json.h"

#include <QString>

namespace corvane::test {

// The catalogue and reference lists that the loopback ERP serves, as the ERP's own JSON.
// Tests may change any member before the requests they make.
struct ErpFixture {
    // Price lists (UUID-shaped keys; the price maps use their last group, "N" marking the
    // preferred entry).
    static inline const QString kListGeneral = QStringLiteral("7d3c2a10-4b5e-4f60-9a71-0000000000a1");
    static inline const QString kListMayoreo = QStringLiteral("7d3c2a10-4b5e-4f60-9a71-0000000000b2");
    // Products.
    static inline const QString kPlain = QStringLiteral("c0a80001-0000-4000-8000-000000000001");
    static inline const QString kMultiPrice = QStringLiteral("c0a80001-0000-4000-8000-000000000002");
    static inline const QString kPackage = QStringLiteral("c0a80001-0000-4000-8000-000000000003");
    static inline const QString kComponent1 = QStringLiteral("c0a80001-0000-4000-8000-000000000004");
    static inline const QString kComponent2 = QStringLiteral("c0a80001-0000-4000-8000-000000000005");
    static inline const QString kDeleted1 = QStringLiteral("c0a80001-0000-4000-8000-0000000000d1");
    static inline const QString kDeleted2 = QStringLiteral("c0a80001-0000-4000-8000-0000000000d2");
    // Taxes named in the price rows.
    static inline const QString kTaxIva = QStringLiteral("5a0e0000-0000-4000-8000-00000000001a");
    static inline const QString kTaxIeps = QStringLiteral("5a0e0000-0000-4000-8000-00000000002b");
    static inline const QString kCategory = QStringLiteral("ca700000-0000-4000-8000-000000000001");
    static inline const QString kDepartment = QStringLiteral("de900000-0000-4000-8000-000000000001");
    static inline const QString kBranch = QStringLiteral("17"); // the warehouse of the branch

    Json products = Json::array();        // the catalogue (components included), full objects
    Json deletedProducts = Json::array(); // products withdrawn from the ERP
    Json prices = Json::array();          // price rows of every list
    Json taxes = Json::object();          // tax key -> tax object
    Json images = Json::object();         // product key -> list of images
    Json tags = Json::array();
    Json tagCategories = Json::array();
    Json categories = Json::array();
    Json departments = Json::array();
    Json cashRegisters = Json::array();
    Json paymentOptions = Json::array();
    Json priceLists = Json::array();
    Json agents = Json::array();

    // A plain product, a product priced in several lists (map keys in a chosen, unsorted
    // order), a package of two components with quantities, price rows with taxes, two deleted
    // products and one entry or more in every reference list.
    static ErpFixture standard();
    // `count` agents "Agente 1" ... with keys "AG-1" ...
    static Json makeAgents(int count);
};

} // namespace corvane::test
