/*
 * Checks how many whole packages a set of component stocks can make, and the text telling which
 * rows of a paged list are shown. The package count is the smallest share, a share being stock
 * divided by the quantity one package needs.
 */
#include "core/helpers/general_helpers.h"

#include <QList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvane;

namespace {

// Shaped like the article record: stock always there, quantity optional.
struct Component {
    double existencias = 0.0;
    std::optional<double> cantidadPaquete;
};

struct FullyOptional {
    std::optional<double> existencias;
    std::optional<double> cantidadPaquete;
};

using Pairs = std::vector<std::pair<double, double>>;

TEST(PackageExistence, Table) {
    const double nan = std::nan("");
    struct Case {
        const char *what;
        Pairs components;
        qint64 expected;
    };
    // From a quantity of 1 up, both numbers are cut before dividing: 7.9 over 1.9 is 7 / 1 = 7. A
    // quantity under 1 would be cut to 0, so there the real share is cut instead: 1.2 / 0.25 = 4.8
    // gives 4.
    const Case cases[] = {
        {"empty", {}, 0},
        {"smallest share", {{10, 2}, {3, 1}}, 3},
        {"stock truncated", {{7.9, 2}}, 3},
        {"quantity truncated", {{7.9, 1.9}}, 7},
        {"negative stock", {{-3.5, 2}}, -1},
        {"negative wins", {{10, 1}, {-5, 2}}, -2},
        {"zero quantity skipped", {{10, 2}, {0, 0}}, 5},
        {"negative quantity skipped", {{10, 2}, {1, -1}}, 5},
        {"all skipped", {{10, 0}, {3, 0}}, 0},
        {"fraction quantity, whole share", {{3, 0.5}}, 6},
        {"fraction quantity, truncated share", {{1.2, 0.25}, {100, 1}}, 4},
        {"fraction quantity, under one package", {{0.1, 0.5}}, 0},
        {"fraction quantity, negative stock", {{-3.5, 0.5}}, -7},
        {"fraction quantity, tiny", {{1e300, 1e-300}}, std::numeric_limits<qint64>::max()},
        {"quantity not a number skipped", {{10, nan}, {4, 2}}, 2},
        {"stock not a number counts as 0", {{nan, 2}, {10, 1}}, 0},
        {"huge stock clamped", {{1e30, 1}}, std::numeric_limits<qint64>::max()},
    };
    for (const Case &k : cases)
        EXPECT_EQ(GeneralHelpers::calculateEstimatedPackageExistence(k.components), k.expected) << k.what;
}

TEST(PackageExistence, RecordsWithOptionalMembers) {
    // The last record has no quantity and is skipped. If it counted, its stock of 0 would lower
    // the result from 3 to 0.
    const QList<Component> records = {{10, 2}, {3, 1}, {0, std::nullopt}};
    EXPECT_EQ(GeneralHelpers::calculateEstimatedPackageExistence(records), 3);

    // Absent stock counts as 0, so the first share is 0 and wins over 5.
    const std::vector<FullyOptional> noStock = {{std::nullopt, 2.0}, {5.0, 1.0}};
    EXPECT_EQ(GeneralHelpers::calculateEstimatedPackageExistence(noStock), 0);

    const std::vector<FullyOptional> allAbsent = {{3.0, std::nullopt}};
    EXPECT_EQ(GeneralHelpers::calculateEstimatedPackageExistence(allAbsent), 0);
}

TEST(PaginationText, Table) {
    struct Case {
        qint64 count, page, size, total;
        bool omitTotal;
        const char *expected;
    };
    // The first row is (page - 1) * size + 1 and the last adds count - 1: page 7 of size 20 with
    // 15 rows gives 121-135.
    const Case cases[] = {
        {20, 2, 20, 135, false, "21-40 de 135"},   {7, 1, 50, 7, true, "1-7"},
        {15, 7, 20, 135, false, "121-135 de 135"}, {0, 3, 20, 0, false, "Sin resultados"},
        {5, 1, 50, 0, true, "Sin resultados"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(GeneralHelpers::buildPaginationText(k.count, k.page, k.size, k.total, k.omitTotal),
                  QString(k.expected));
}

} // namespace
