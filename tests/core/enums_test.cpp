/*
 * Fixes the order, index and text of the named enums, and the way back from a name or an index to
 * a member. The lists are written out in full, so a member added, removed or moved makes the
 * comparison fail.
 */
#include "core/constants/enums.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Puts the index before the text in the order of enumValues, so one list comparison covers order,
// index and name: Existencias::si gives "1 Existencias.si".
template <NamedEnum E> QStringList texts() {
    QStringList out;
    for (E value : enumValues<E>())
        out << QString::number(enumIndex(value)) + ' ' + enumText(value);
    return out;
}

TEST(Enums, MembersInOrderWithIndexAndText) {
    EXPECT_EQ(texts<FlujoProvider>(),
              (QStringList{"0 FlujoProvider.queryArticles", "1 FlujoProvider.querySyncParcialArticles"}));
    EXPECT_EQ(texts<Existencias>(), (QStringList{"0 Existencias.todas", "1 Existencias.si", "2 Existencias.no",
                                                 "3 Existencias.negativa", "4 Existencias.conflicto"}));
    EXPECT_EQ(texts<SyncOutcome>(), (QStringList{"0 SyncOutcome.success", "1 SyncOutcome.cancelled"}));
    EXPECT_EQ(texts<AnimationType>(), (QStringList{"0 AnimationType.fadeIn"}));
    EXPECT_EQ(texts<SnackBarType>(), (QStringList{"0 SnackBarType.info", "1 SnackBarType.alert",
                                                  "2 SnackBarType.danger", "3 SnackBarType.success"}));
    EXPECT_EQ(texts<TypeArticleSync>(),
              (QStringList{"0 TypeArticleSync.stock", "1 TypeArticleSync.prices", "2 TypeArticleSync.images"}));
}

TEST(Enums, NamesIndexesAndLookUps) {
    EXPECT_EQ(enumText(TypeArticleSync::images), "TypeArticleSync.images");
    EXPECT_EQ(enumText(SnackBarType::info), "SnackBarType.info");
    EXPECT_EQ(enumName(Existencias::conflicto), "conflicto");
    // Checked while compiling, which also requires enumIndex to stay constexpr.
    static_assert(enumIndex(Existencias::conflicto) == 4);
    static_assert(enumIndex(SnackBarType::success) == 3);
    EXPECT_EQ(enumFromName<Existencias>(u"negativa"), Existencias::negativa);
    // Names are matched with their exact case.
    EXPECT_FALSE(enumFromName<Existencias>(u"Negativa").has_value());
    EXPECT_EQ(enumFromIndex<TypeArticleSync>(1), TypeArticleSync::prices);
    // The three members have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(enumFromIndex<TypeArticleSync>(3).has_value());
    EXPECT_FALSE(enumFromIndex<TypeArticleSync>(-1).has_value());
}

} // namespace
