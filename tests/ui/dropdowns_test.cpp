/*
 * Drives the dropdown widgets and compares what they show with fixed expectations. The fixed menus
 * come from the CustomDropdowns factories and report a choice through a callback that the test
 * records. For the asynchronous rows, resolve first turns a set of fields into a plain model, then
 * create builds a widget from the same fields, so the decision and its display are checked
 * separately. The AppTheme instance is shared, so a theme is applied before looks are resolved or
 * widgets built, and light is restored after a dark pass.
 */
#include "ui/kit/app_text_label.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/buttons.h"
#include "ui/kit/custom_dropdowns.h"
#include "ui/kit/spinner.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

struct Branch {
    int id;
    QString name;
    bool operator==(const Branch &other) const = default;
};

TEST(DropdownsTest, FixedListMenus) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::instance().apply(dark);
        // Declared before the dropdown because the callback holds a reference to this vector;
        // locals are destroyed in reverse order, so the vector outlives the widget.
        std::vector<QString> chosen;
        std::unique_ptr<ChoiceDropdown> registered(CustomDropdowns::dropdownCustom<QString>(
            {QStringLiteral("Todos"), QStringLiteral("Sí"), QStringLiteral("No")}, QStringLiteral("Todos"),
            [&chosen](const QString &value) { chosen.push_back(value); }));
        const DropdownLook &look = registered->dropdownLook();
        EXPECT_EQ(look.floatingLabel, QStringLiteral("Registrado"));
        EXPECT_EQ(registered->label(), QStringLiteral("Registrado"));
        EXPECT_TRUE(registered->isLabelFloating());
        // rgba() packs a colour as 0xAARRGGBB, so the leading FF also asserts an opaque fill. The
        // closed fill follows the theme, while the white border is expected in both.
        EXPECT_EQ(look.closedFill.rgba(), dark ? 0xFF36343Bu : 0xFFF5F5F5u);
        EXPECT_EQ(look.border.rgba(), 0xFFFFFFFFu);
        EXPECT_DOUBLE_EQ(look.focusedBorderWidth, 1.6);
        EXPECT_EQ(look.focusedBorder, AppTheme::current().primary);
        EXPECT_EQ(look.menuHeight, 220);
        EXPECT_DOUBLE_EQ(look.fontSize, 12);
        EXPECT_EQ(registered->headerText(), QStringLiteral("Todos"));
        registered->show();
        registered->open();
        EXPECT_TRUE(registered->isOpen());
        ASSERT_EQ(registered->list()->count(), 3);
        // Indexes start at zero, so 1 means Sí. The choice closes the list, changes the header and
        // runs the callback; comparing the whole vector proves that it ran exactly once and that
        // opening reported nothing.
        registered->choose(1);
        EXPECT_FALSE(registered->isOpen());
        EXPECT_EQ(registered->headerText(), QStringLiteral("Sí"));
        EXPECT_EQ(chosen, std::vector<QString>{QStringLiteral("Sí")});
    }
    // The loop ends on dark and the theme outlives it, so the page size menu needs light set
    // again.
    AppTheme::instance().apply(false);
    std::vector<int> sizes;
    const QColor fill = AppColors::buttonFocus;
    std::unique_ptr<ChoiceDropdown> pageSize(CustomDropdowns::dropdownMenuCustom<int>(
        fill, 50, [&sizes](const int &value) { sizes.push_back(value); }, {20, 50, 100}));
    EXPECT_EQ(pageSize->size(), QSize(120, 30));
    EXPECT_EQ(pageSize->headerText(), QStringLiteral("50"));
    EXPECT_FALSE(pageSize->dropdownLook().floatingLabel.has_value());
    EXPECT_EQ(pageSize->dropdownLook().hoverFill, ColorsHelpers::darken(fill, 0.03));
    EXPECT_EQ(pageSize->dropdownLook().border.alpha(), 0);
    EXPECT_DOUBLE_EQ(pageSize->dropdownLook().fontSize, 12.5);
    EXPECT_EQ(pageSize->dropdownLook().arrowLift, 8);
    pageSize->show();
    // A click opens the list; choosing in it selects.
    QTest::mouseClick(pageSize.get(), Qt::LeftButton);
    ASSERT_TRUE(pageSize->isOpen());
    auto *list = pageSize->list();
    // Item views take mouse input on their viewport, and visualItemRect gives coordinates in that
    // viewport, so the two belong together. Item 2 is the third option, 100. The list must be open
    // for the click to reach it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(sizes, std::vector<int>{100});
    EXPECT_EQ(pageSize->headerText(), QStringLiteral("100"));
}

TEST(DropdownsTest, AsyncRowByListState) {
    AppTheme::instance().apply(false);
    const std::vector<Branch> branches = {{1, QStringLiteral("Centro")}, {2, QStringLiteral("Norte")}};
    // Fields of one row and the outcome expected from them. A preselected value of -1 means that
    // no entry is chosen, and hint is not compared for error rows.
    struct Case {
        const char *name;
        AsyncDropdownFields<Branch> fields;
        AsyncRowModel::State state;
        const char *errorText;
        int items;
        int preselected;
        const char *hint;
        bool menuEnabled;
        bool spinner;
        bool clear;
    };
    const auto nameOf = [](const Branch &b) { return b.name; };
    const auto isNorte = [](const Branch &b) { return b.id == 2; };
    const auto none = [](const Branch &) { return false; };
    const auto clearAction = [] {};
    // Fields left out keep their defaults, which is how the disabled row comes to expect the hint
    // Seleccionar. The trailing colon of a label is dropped from the error text: "Lista de
    // Precios:" gives "Error al cargar Lista de Precios". The loading case has onClear and a
    // selection, just like the preselected one, yet expects no clear button. An empty list still
    // counts as an enabled menu.
    const Case cases[] = {
        {"error with a colon label",
         {.label = QStringLiteral("Lista de Precios:"), .state = AsyncList<Branch>::failed("x")},
         AsyncRowModel::State::error,
         "Error al cargar Lista de Precios",
         0,
         -1,
         "",
         false,
         false,
         false},
        {"error without label",
         {.state = AsyncList<Branch>::failed("x")},
         AsyncRowModel::State::error,
         "Error al cargar",
         0,
         -1,
         "",
         false,
         false,
         false},
        {"loading hides the clear button even with a selection",
         {.label = QStringLiteral("Sucursal"),
          .state = AsyncList<Branch>::loading(),
          .hint = QStringLiteral("Elige"),
          .onClear = clearAction,
          .currentSelection = branches[0]},
         AsyncRowModel::State::loading,
         "",
         0,
         -1,
         "Cargando...",
         false,
         true,
         false},
        {"list with a preselected item",
         {.state = AsyncList<Branch>::of(branches),
          .itemLabel = nameOf,
          .hint = QStringLiteral("Elige"),
          .onClear = clearAction,
          .currentSelection = branches[1],
          .isSelected = isNorte},
         AsyncRowModel::State::list,
         "",
         2,
         1,
         "Elige",
         true,
         false,
         true},
        {"no item passes the test: the hint shows",
         {.state = AsyncList<Branch>::of(branches),
          .itemLabel = nameOf,
          .hint = QStringLiteral("Elige"),
          .isSelected = none},
         AsyncRowModel::State::list,
         "",
         2,
         -1,
         "Elige",
         true,
         false,
         false},
        {"empty list is enabled with no entries",
         {.state = AsyncList<Branch>::of({}), .itemLabel = nameOf, .hint = QStringLiteral("Elige")},
         AsyncRowModel::State::list,
         "",
         0,
         -1,
         "Elige",
         true,
         false,
         false},
        {"disabled row",
         {.state = AsyncList<Branch>::of(branches), .itemLabel = nameOf, .enabled = false},
         AsyncRowModel::State::list,
         "",
         2,
         -1,
         "Seleccionar",
         false,
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // resolve is static and works from the fields and the theme passed in, so the decision is
        // tested before a widget exists.
        const AsyncRowModel model = AppAsyncDropdownRow<Branch>::resolve(c.fields, AppTheme::current());
        EXPECT_EQ(model.state, c.state);
        EXPECT_EQ(model.errorText.toStdString(), c.errorText);
        EXPECT_EQ(model.items.size(), c.items);
        EXPECT_EQ(model.preselected, c.preselected);
        if (c.state != AsyncRowModel::State::error) {
            EXPECT_EQ(model.hint.toStdString(), c.hint);
        }
        EXPECT_EQ(model.menuEnabled, c.menuEnabled);
        EXPECT_EQ(model.showSpinner, c.spinner);
        EXPECT_EQ(model.showClear, c.clear);
        std::unique_ptr<AsyncDropdownRow> row(AppAsyncDropdownRow<Branch>::create(c.fields));
        // An error row has a label in place of the dropdown. The rest of the loop body
        // dereferences the dropdown, so the case must end here.
        if (c.state == AsyncRowModel::State::error) {
            EXPECT_EQ(row->dropdown(), nullptr);
            ASSERT_NE(row->errorLabel(), nullptr);
            EXPECT_EQ(row->errorLabel()->text().toStdString(), c.errorText);
            continue;
        }
        ASSERT_NE(row->dropdown(), nullptr);
        EXPECT_EQ(row->dropdown()->isChoiceEnabled(), c.menuEnabled);
        // The hint stands in for a missing selection, so it also shows for the loading and the
        // empty rows.
        EXPECT_EQ(row->dropdown()->isHintShown(), c.preselected < 0);
        EXPECT_EQ(row->spinner() != nullptr, c.spinner);
        EXPECT_EQ(row->clearButton() != nullptr, c.clear);
        // Disabled or loading: the disabled decoration with its blocked mark.
        EXPECT_EQ(row->dropdown()->dropdownLook().blockedIcon, !c.menuEnabled);
    }
}

TEST(DropdownsTest, AsyncRowChoosesClearsAndValidates) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::instance().apply(dark);
        const std::vector<Branch> branches = {{1, QStringLiteral("Centro")}, {2, QStringLiteral("Norte")}};
        std::vector<int> chosen;
        int clears = 0;
        int opens = 0;
        // currentSelection names a branch but isSelected accepts none. The row therefore starts
        // with a clear button and without a chosen entry, so the validator gets no branch until
        // the first choice.
        AsyncDropdownFields<Branch> fields{
            .label = QStringLiteral("Sucursal:"),
            .state = AsyncList<Branch>::of(branches),
            .itemLabel = [](const Branch &b) { return b.name; },
            .hint = QStringLiteral("Elige una sucursal"),
            .validator =
                [](const std::optional<Branch> &b) {
                    return b ? std::nullopt : std::optional<QString>(QStringLiteral("Selecciona una sucursal"));
                },
            .onChanged = [&chosen](const Branch &b) { chosen.push_back(b.id); },
            .onClear = [&clears] { ++clears; },
            .currentSelection = branches[0],
            .isSelected = [](const Branch &) { return false; },
            .onOpen = [&opens] { ++opens; },
        };
        const AsyncRowModel model = AppAsyncDropdownRow<Branch>::resolve(fields, AppTheme::current());
        EXPECT_EQ(model.look.closedFill.rgba(), dark ? 0xFF36343Bu : 0xFFF5F5F5u);
        EXPECT_EQ(model.look.listFill, dark ? ColorsHelpers::lighten(AppTheme::current().scaffoldBackground, 0.08)
                                            : AppTheme::current().cardColor);
        EXPECT_DOUBLE_EQ(model.look.hintFontSize, 11.5);
        EXPECT_DOUBLE_EQ(model.look.errorFontSize, 12.5);
        // The model above is a separate result, so changed fields need a new resolve. A fill
        // colour replaces both the closed and the list fill, and fontSize 14 also replaces the
        // hint's default of 11.5.
        fields.fillColor = AppColors::buttonSecondary;
        fields.fontSize = 14;
        const AsyncRowModel filled = AppAsyncDropdownRow<Branch>::resolve(fields, AppTheme::current());
        EXPECT_EQ(filled.look.closedFill, AppColors::buttonSecondary);
        EXPECT_EQ(filled.look.listFill, AppColors::buttonSecondary);
        EXPECT_DOUBLE_EQ(filled.look.fontSize, 14);
        EXPECT_DOUBLE_EQ(filled.look.hintFontSize, 14);

        std::unique_ptr<AsyncDropdownRow> row(AppAsyncDropdownRow<Branch>::create(fields));
        // isVisible is true only when the parents are shown too, so the row must be shown before
        // its message label is checked.
        row->show();
        EXPECT_FALSE(row->validate());
        EXPECT_TRUE(row->messageLabel()->isVisible());
        EXPECT_EQ(row->messageLabel()->text(), QStringLiteral("Selecciona una sucursal"));
        row->dropdown()->open();
        EXPECT_EQ(opens, 1);
        // Index 1 is Norte, and the callback gets the whole branch, so its id 2 is recorded. The
        // choice also gives the validator a value: the next validate passes and hides the message.
        row->dropdown()->choose(1);
        EXPECT_EQ(chosen, std::vector<int>{2});
        EXPECT_TRUE(row->validate());
        EXPECT_FALSE(row->messageLabel()->isVisible());
        ASSERT_NE(row->clearButton(), nullptr);
        QTest::mouseClick(row->clearButton(), Qt::LeftButton);
        EXPECT_EQ(clears, 1);
    }
    AppTheme::instance().apply(false);
}

} // namespace
} // namespace corvane
