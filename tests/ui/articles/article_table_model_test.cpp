/*
 * Checks what the article table model hands to its view: cell texts, price and stock change
 * badges, row menus, row fills, ticks and headers. Each test loads articles together with a table
 * mode and then reads cells back through data() and its roles, so no widget is needed. Badges and
 * menus run as parameterized cases, while number formatting and the choice of mode are tested
 * directly on static functions. The mode matters throughout, since it decides which rows exist and
 * which menu entries they offer.
 */
#include "ui/articles/article_table_model.h"
#include "ui/articles/change_badge.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/color_family.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The key also feeds the sku and the name, so key A gives SKU-A. Tests set prices, stock or dates
// themselves where they matter.
Articulo article(const QString &clave, bool esNuevo = false, bool eliminado = false) {
    Articulo a;
    a.clave = clave;
    a.sku = QStringLiteral("SKU-") + clave;
    a.nombre = QStringLiteral("Artículo ") + clave;
    a.esNuevo = esNuevo;
    a.eliminado = eliminado;
    return a;
}

struct BadgeCase {
    // Becomes the suffix of the generated test name, so it must be unique in the suite and hold no
    // spaces or punctuation.
    const char *name;
    bool esNuevo;
    // An unset previous value is a case of its own: the difference is then taken from zero.
    std::optional<double> precioAnterior;
    std::optional<double> precioBase;
    std::optional<double> existenciasAnterior;
    double existencias;
    QString priceValue;
    QString priceBadge;
    QString stockValue;
    QString stockBadge;
    QString stockSuffix;
    // Only the price badge has its colour compared; the stock cell is checked by its texts.
    QColor priceColor;
};

class BadgeTexts : public ::testing::TestWithParam<BadgeCase> {};

TEST_P(BadgeTexts, PriceAndStockCells) {
    const BadgeCase &c = GetParam();
    Articulo a = article(QStringLiteral("A"), c.esNuevo);
    a.precioAnterior = c.precioAnterior;
    a.precioBase = c.precioBase;
    a.existenciasAnterior = c.existenciasAnterior;
    a.existencias = c.existencias;
    ArticleTableModel model;
    // The mode is list for all badge cases, so the differences in the cells come from the article
    // alone.
    model.setArticles({a}, ArticleTableMode::list);
    const QModelIndex price = model.index(0, ArticleTableModel::precio);
    const QModelIndex stock = model.index(0, ArticleTableModel::existencias);
    EXPECT_EQ(model.data(price).toString(), c.priceValue);
    EXPECT_EQ(model.data(price, ArticleTableModel::BadgeTextRole).toString(), c.priceBadge);
    EXPECT_EQ(model.data(price, ArticleTableModel::BadgeColorRole).value<QColor>(), c.priceColor);
    EXPECT_EQ(model.data(stock).toString(), c.stockValue);
    EXPECT_EQ(model.data(stock, ArticleTableModel::BadgeTextRole).toString(), c.stockBadge);
    EXPECT_EQ(model.data(stock, ArticleTableModel::SuffixRole).toString(), c.stockSuffix);
}

const QColor kGreen = ColorFamily::green().main();
const QColor kRed = ColorFamily::red().main();
const QColor kOrange = ColorFamily::orange().main();

// A badge is a sign, two spaces and the size of the change from previous to current. A price going
// from 100 to 90 gives "-  10.0" in red, and stock from 4 to 6 gives "+  2.0". A new article
// leaves the cell value empty and puts the whole amount in the badge, with the unit as a separate
// suffix for stock. From 0.1 to 0.4 the double difference has a long tail, which is cut to 0.3000.
// Stock of -3 without a previous value counts as a drop of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadgeTexts,
    ::testing::Values(
        BadgeCase{"priceUp", false, 100.0, 112.5, 4.0, 4.0, "$112.50", "+  12.5", "4.0 uds.", "=  0.0", "", kGreen},
        BadgeCase{"priceDown", false, 100.0, 90.0, 4.0, 6.0, "$90.00", "-  10.0", "6.0 uds.", "+  2.0", "", kRed},
        BadgeCase{"priceEqual", false, 100.0, 100.0, 6.0, 4.0, "$100.00", "=  0.0", "4.0 uds.", "-  2.0", "", kOrange},
        BadgeCase{"newArticle", true, std::nullopt, 149.9, std::nullopt, 12.0, "", "+  $149.90", "", "+  12.0", " uds.",
                  kGreen},
        BadgeCase{"tinyDifferenceCut", false, 0.1, 0.4, std::nullopt, 0.0, "$0.40", "+  0.3000", "0.0 uds.", "=  0.0",
                  "", kGreen},
        BadgeCase{"negativeStockNoPrevious", false, std::nullopt, std::nullopt, std::nullopt, -3.0, "$0.00", "=  0.0",
                  "-3.0 uds.", "-  3.0", "", kOrange},
        BadgeCase{"thousands", false, 1000.0, 1234.5, 1.0, 1.0, "$1,234.50", "+  234.5", "1.0 uds.", "=  0.0", "",
                  kGreen}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ChangeBadgeTest, PlainNumbersAndCutting) {
    struct Case {
        double value;
        const char *plain;
    };
    // Whole numbers gain one decimal, other values keep all the digits that tell the double apart,
    // negative zero loses its sign and large values are written without an exponent.
    for (const Case &c : {Case{15, "15.0"}, Case{2.5, "2.5"}, Case{0.30000000000000004, "0.30000000000000004"},
                          Case{-0.0, "0.0"}, Case{1e21, "1000000000000000000000.0"}})
        EXPECT_EQ(ChangeBadge::plainNumber(c.value), QString::fromLatin1(c.plain)) << c.value;
    // Cutting keeps four characters after the first point and drops the rest without rounding. A
    // second point gets no special treatment, and text without a point comes back unchanged.
    EXPECT_EQ(ChangeBadge::cut(QStringLiteral("+  0.30000000000000004")), QStringLiteral("+  0.3000"));
    EXPECT_EQ(ChangeBadge::cut(QStringLiteral("a.123456.789")), QStringLiteral("a.1234"));
    EXPECT_EQ(ChangeBadge::cut(QStringLiteral("=  0")), QStringLiteral("=  0"));
}

struct MenuCase {
    const char *name;
    ArticleTableMode mode;
    bool esNuevo;
    bool eliminado;
    QStringList entries;
};

class RowMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(RowMenu, EntriesByState) {
    const MenuCase &c = GetParam();
    ArticleTableModel model;
    model.setArticles({article(QStringLiteral("K"), c.esNuevo, c.eliminado)}, c.mode);
    EXPECT_EQ(model.data(model.index(0, ArticleTableModel::actions), ArticleTableModel::MenuTextsRole).toStringList(),
              c.entries);
}

// Shared by both a plain registered row and, with the discard entry added before the log, the
// partial list.
const QStringList kRegisteredMenu{"Ver detalles", "Actualizar Precio", "Actualizar Imagenes", "Actualizar Stock",
                                  "Log de Sincronización"};

// Deleted wins over new: the row with both flags gets the menu for deleted articles. The discard
// entry appears in the partial list for registered and new articles, but not for deleted ones.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowMenu,
    ::testing::Values(
        MenuCase{"registered", ArticleTableMode::list, false, false, kRegisteredMenu},
        MenuCase{"registeredPartial", ArticleTableMode::partialList, false, false,
                 QStringList{"Ver detalles", "Actualizar Precio", "Actualizar Imagenes", "Actualizar Stock",
                             "Descartar de Sync Parcial", "Log de Sincronización"}},
        MenuCase{"newList", ArticleTableMode::list, true, false,
                 QStringList{"Registrar Artículo", "Log de Sincronización"}},
        MenuCase{"newPartial", ArticleTableMode::partialList, true, false,
                 QStringList{"Registrar Artículo", "Descartar de Sync Parcial", "Log de Sincronización"}},
        MenuCase{"deletedPartial", ArticleTableMode::partialList, false, true,
                 QStringList{"Ver detalles rescatados", "Eliminar Artículo de Corvane", "Log de Sincronización"}},
        MenuCase{"deletedAndNew", ArticleTableMode::list, true, true,
                 QStringList{"Ver detalles rescatados", "Eliminar Artículo de Corvane", "Log de Sincronización"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ArticleTableModelTest, SyncingTextsAreTheTablesNotTheRows) {
    ArticleTableModel model;
    model.setArticles({article(QStringLiteral("A")), article(QStringLiteral("B"))}, ArticleTableMode::list);
    // The first flag is for price and the second for stock. Set once on the model, it changes the
    // entry in both rows.
    model.setSyncing(true, false);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(model.data(model.index(row, 0), ArticleTableModel::MenuTextsRole).toStringList(),
                  (QStringList{"Ver detalles", "Sincronizando Precio...", "Actualizar Imagenes", "Actualizar Stock",
                               "Log de Sincronización"}));
    // The position of the entry stays the same while its text changes, so index 3 is still the
    // stock entry.
    model.setSyncing(false, true);
    EXPECT_EQ(model.data(model.index(1, 0), ArticleTableModel::MenuTextsRole).toStringList().at(3),
              QStringLiteral("Sincronizando Stock..."));
}

TEST(ArticleTableModelTest, RowFillsByState) {
    ArticleTableModel model;
    model.setPageBackground(QColor(10, 20, 30));
    // The first article is both deleted and new, so row 0 also proves that the deleted fill takes
    // precedence.
    model.setArticles(
        {article(QStringLiteral("D"), true, true), article(QStringLiteral("N"), true), article(QStringLiteral("R"))},
        ArticleTableMode::list);
    auto fill = [&](int row) { return model.data(model.index(row, 3), Qt::BackgroundRole).value<QColor>(); };
    QColor red = AppColors::errorColor, green = AppColors::buttonPrimary, page(10, 20, 30);
    // The alpha is part of the comparison: state colours are laid on at a quarter, the page
    // background at 0.85.
    red.setAlphaF(0.25);
    green.setAlphaF(0.25);
    page.setAlphaF(0.85);
    EXPECT_EQ(fill(0), red);
    EXPECT_EQ(fill(1), green);
    EXPECT_EQ(fill(2), page);
}

TEST(ArticleTableModelTest, PickerLeavesOutChosenArticlesAndTicksSelected) {
    Articulo chosen = article(QStringLiteral("C"));
    // This mark is what makes the picker skip the article.
    chosen.syncParcial = QStringLiteral("S");
    ArticleTableModel model;
    model.setArticles({article(QStringLiteral("A")), chosen, article(QStringLiteral("B"))}, ArticleTableMode::picker);
    // Later checks read row 1, so the test stops here if the count is wrong. With C left out, B
    // moves from position 2 in the input to row 1, and rows no longer match positions in the given
    // list.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, ArticleTableModel::clave)).toString(), QStringLiteral("B"));
    // Selection goes by key, not by row, so B is ticked at row 1 and A stays unticked.
    model.setSelectedClaves({QStringLiteral("B")});
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // A picker row has no menu at all: the role gives a null variant, not an empty list.
    EXPECT_TRUE(model.data(model.index(1, 0), ArticleTableModel::MenuTextsRole).isNull());

    // All chosen: a table without rows, not an empty page.
    model.setArticles({chosen}, ArticleTableMode::picker);
    // The row count drops to zero while the model still holds the article, so the two numbers must
    // not be used for each other.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.articles().size(), 1u);
}

TEST(ArticleTableModelTest, TextCellsHeaderAndPackageMark) {
    Articulo a = article(QStringLiteral("P"));
    a.esPaquete = QStringLiteral("S");
    a.fechaActualizacion = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    // Left without sku, name or key, to check the dash that stands in for each of them.
    Articulo bare;
    ArticleTableModel model;
    model.setArticles({a, bare}, ArticleTableMode::list);
    // Day, month and two-digit year, then two spaces and the time, padded with zeros.
    EXPECT_EQ(model.data(model.index(0, ArticleTableModel::fecha)).toString(), QStringLiteral("07/03/26  09:05"));
    EXPECT_TRUE(model.data(model.index(0, ArticleTableModel::sku), ArticleTableModel::IsPackageRole).toBool());
    EXPECT_EQ(model.data(model.index(0, ArticleTableModel::sku), Qt::ToolTipRole).toString(),
              QStringLiteral("Es Paquete"));
    EXPECT_FALSE(model.data(model.index(1, ArticleTableModel::sku), ArticleTableModel::IsPackageRole).toBool());
    for (int column : {ArticleTableModel::sku, ArticleTableModel::nombre, ArticleTableModel::clave})
        EXPECT_EQ(model.data(model.index(1, column)).toString(), QStringLiteral("-"));
    // The article has no date set here, so just the presence of some text is checked, not its
    // wording.
    EXPECT_FALSE(model.data(model.index(1, ArticleTableModel::fecha)).toString().isEmpty());
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers.append(model.headerData(c, Qt::Horizontal).toString());
    // Fixes both the number of columns and their order; the first has no title.
    EXPECT_EQ(headers, (QStringList{"", "SKU", "Nombre", "Precio Base", "Existencias", "Clave", "Fecha Ult. Sinc."}));
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsSelectable));
}

TEST(ArticleTableModelTest, ModeFromFlowAndPartialSetting) {
    // The flag turns the general query into the picker and the partial query into the partial
    // list. Without it, both flows give the plain list.
    EXPECT_EQ(ArticleTableModel::modeOf(FlujoProvider::queryArticles, false), ArticleTableMode::list);
    EXPECT_EQ(ArticleTableModel::modeOf(FlujoProvider::querySyncParcialArticles, true), ArticleTableMode::partialList);
    EXPECT_EQ(ArticleTableModel::modeOf(FlujoProvider::queryArticles, true), ArticleTableMode::picker);
    EXPECT_EQ(ArticleTableModel::modeOf(FlujoProvider::querySyncParcialArticles, false), ArticleTableMode::list);
}

} // namespace
} // namespace corvane
