/*
 * Builds one page that shows the kit's controls in their various states. Each section function
 * creates its controls, groups them under captions with row() and hands the rows to section(),
 * which wraps them in a SectionContainer. buildKitGallery() sets the sections out in a two-column
 * grid with the icons across the bottom, and openGalleryPopover() later opens the one popover that
 * a button section adds. Colours are read from AppTheme while the widgets are being built, so the
 * theme has to be applied before the page is made.
 */
#include "kit_gallery.h"

#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/button_tooltip.h"
#include "ui/kit/buttons.h"
#include "ui/kit/custom_dropdowns.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/form_widgets.h"
#include "ui/kit/item_row.h"
#include "ui/kit/message_error_scroll.h"
#include "ui/kit/safe_network_image.h"
#include "ui/kit/section_container.h"
#include "ui/kit/selectable_button.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/kit/tools_ui.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/colors_helpers.h"
#include "ui/theme/sys_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::test {

namespace {

// A captioned row of controls that wraps.
QWidget *row(const QString &caption, const QList<QWidget *> &widgets) {
    // The holder starts without a parent, and the layouts take over the widgets placed in them.
    // The caller therefore owns the whole row until it puts the holder in a layout of its own.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    AppText captionText = SysText::simple(caption, {.fontSize = 11});
    // The caption is the current theme's text colour at 60 % opacity, so the same code gives a
    // muted caption in the light and in the dark theme.
    QColor captionColor = AppTheme::current().textColor;
    captionColor.setAlphaF(0.6);
    captionText.color = captionColor;
    column->addWidget(new AppTextLabel(captionText));
    // A single widget goes straight into the column and can use its full width. Two or more share
    // a flow layout that breaks them into lines. Callers that must keep widgets together put them
    // in one container first and pass only that.
    if (widgets.size() == 1) {
        column->addWidget(widgets.first());
    } else {
        auto *line = new QWidget;
        auto *flow = new FlowLayout(line, 0, 10, 8);
        for (QWidget *widget : widgets)
            flow->addWidget(widget);
        column->addWidget(line);
    }
    // Expanding in width lets the row take what the section offers, so the flow layout can fit
    // more controls on a line.
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return holder;
}

// Each child gets a minimum width of 420 pixels before the container receives the list, which
// stops a narrow window from squeezing a row below that. The list must not hold a null pointer,
// since every child is dereferenced here.
SectionContainer *section(const QString &title, const QString &description, const QList<QWidget *> &children) {
    for (QWidget *child : children)
        child->setMinimumWidth(420);
    return new SectionContainer({.children = children,
                                 .childrenSpacing = 14,
                                 .headerGap = 16,
                                 .title = title,
                                 .description = description,
                                 .paddingH = 20,
                                 .paddingV = 18});
}

// A callback with an empty body is still a callback. The button that shows the state without an
// action gets {} instead, so the two must not be swapped.
const Buttons::Action kNoop = [] {};

QWidget *buttonsSection() {
    using B = Buttons;
    const QString save = QStringLiteral("Guardar");
    QList<QWidget *> rows;
    // Having no action and being disabled are separate states: the third button gets {} with
    // enable left alone, the fourth gets kNoop with enable set to false. The last one is loading
    // with an icon and no text, which covers a button that has no label to hold its width.
    rows << row(
        QStringLiteral("buttonPrimary: habilitado, sin acción, deshabilitado, ocupado, compacto"),
        {B::buttonPrimary(kNoop, {.text = save, .icon = OutlineIcon::check, .padHor = 14}),
         B::buttonPrimary(kNoop, {.text = QStringLiteral("Solo texto"), .padHor = 14}),
         B::buttonPrimary({}, {.text = QStringLiteral("Sin acción"), .padHor = 14}),
         B::buttonPrimary(kNoop, {.text = QStringLiteral("Deshabilitado"), .enable = false, .padHor = 14}),
         B::buttonPrimary(kNoop, {.text = save, .icon = OutlineIcon::check, .isLoading = true, .padHor = 14}),
         B::buttonPrimary(
             kNoop, {.text = QStringLiteral("Sincronizar"), .icon = OutlineIcon::sync, .compact = true, .padHor = 8}),
         B::buttonPrimary(kNoop, {.icon = OutlineIcon::sync, .isLoading = true, .padHor = 14})});
    rows << row(QStringLiteral("buttonPrimary con color propio (forceColor) y buttonSecundary"),
                {B::buttonPrimary(kNoop, {.text = QStringLiteral("Iniciar sesión"),
                                          .backgroundColor = AppColors::canvasColor,
                                          .forceColor = true,
                                          .padHor = 18}),
                 B::buttonPrimary(kNoop, {.text = QStringLiteral("Eliminar"),
                                          .icon = OutlineIcon::trash,
                                          .backgroundColor = AppColors::errorColor,
                                          .forceColor = true,
                                          .padHor = 14}),
                 B::buttonSecundary(kNoop, {.icon = OutlineIcon::download, .text = QStringLiteral("Exportar")}),
                 B::buttonSecundary(kNoop, {.enable = false, .text = QStringLiteral("Exportar")}),
                 B::buttonSecundary(kNoop, {.isLoading = true, .text = QStringLiteral("Exportar")})});
    rows << row(
        QStringLiteral("filterButton1 (activo, inactivo) y filterButton2 (elegido, sin elegir)"),
        {B::filterButton1(kNoop, {.icon = OutlineIcon::filter, .isActive = true, .text = QStringLiteral("Todos")}),
         B::filterButton1(kNoop, {.icon = OutlineIcon::cart, .text = QStringLiteral("Con existencia")}),
         B::filterButton1(kNoop, {.text = QStringLiteral("Sin existencia")}),
         B::filterButton2(QStringLiteral("Negativa"), true, kNoop),
         B::filterButton2(QStringLiteral("Conflicto"), false, kNoop)});
    rows << row(QStringLiteral("floatingButton (elegido, normal, deshabilitado), iconButtonCard, SelectableButton, "
                               "ButtonTooltip"),
                {B::floatingButton(OutlineIcon::home, kNoop, {.selected = true}),
                 B::floatingButton(OutlineIcon::search, kNoop, {.toolTip = QStringLiteral("Buscar")}),
                 B::floatingButton(OutlineIcon::close, kNoop, {.enabled = false}),
                 B::iconButtonCard(AppColors::buttonFocus, OutlineIcon::edit, kNoop, QStringLiteral("Editar")),
                 B::iconButtonCard(AppColors::errorColor, OutlineIcon::trash, kNoop, QStringLiteral("Eliminar")),
                 new SelectableButton(true, kNoop, QStringLiteral("General"), OutlineIcon::settings),
                 new SelectableButton(false, kNoop, QStringLiteral("Base de datos"), OutlineIcon::database),
                 new ButtonTooltip(
                     [](PopoverPanel &) {
                         // The content is returned without a parent, so placing it is left to the
                         // popover that asked for it. openGalleryPopover() looks for a
                         // ButtonTooltip by type, and the gallery test fails when it finds none,
                         // so keep one on the page.
                         auto *content = new QWidget;
                         auto *layout = new QVBoxLayout(content);
                         layout->setContentsMargins(14, 12, 14, 12);
                         layout->addWidget(new AppTextLabel(SysText::cardTitle(QStringLiteral("URL Tienda"))));
                         layout->addWidget(new AppTextLabel(
                             SysText::simple(QStringLiteral("La dirección de tu tienda en la plataforma."))));
                         return content;
                     },
                     OutlineIcon::help)});
    return section(QStringLiteral("Botones"), QStringLiteral("Cada estado en el tema actual"), rows);
}

QWidget *displaySection() {
    QList<QWidget *> rows;
    // The last two indicators get their colour from ColorsHelpers by a concept code and not from
    // an AppColors constant, so a change in that mapping becomes visible here.
    rows << row(
        QStringLiteral("statusIndicator (solo, compacto, con texto) e itemMedal"),
        {ToolsUi::statusIndicator(AppColors::successColor),
         ToolsUi::statusIndicator(AppColors::errorColor, {.compact = true, .text = QStringLiteral("Eliminado")}),
         ToolsUi::statusIndicator(ColorsHelpers::getConceptColor(QStringLiteral("P")).main(),
                                  {.text = QStringLiteral("PENDIENTE")}),
         ToolsUi::statusIndicator(ColorsHelpers::getConceptColor(QStringLiteral("T")).main(),
                                  {.text = QStringLiteral("TERMINADA")}),
         ToolsUi::itemMedal(QStringLiteral("Oferta")), ToolsUi::itemMedal(QStringLiteral("Temporada"))});
    // With no margins and no spacing the two item rows touch each other, as neighbours in a list
    // do.
    auto *rows2 = new QWidget;
    auto *rowsLayout = new QVBoxLayout(rows2);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rowsLayout->addWidget(ItemRow::itemRowCheckList(
        ToolsUi::itemMedal(QStringLiteral("Nuevo")), AppColors::buttonSecondary, QStringLiteral("SKU 7501055300075"),
        QStringLiteral("Existencia 12 · $1,250.00"), OutlineIcon::tag, QStringLiteral("Refresco de cola 600 ml"),
        {.customItems = {{OutlineIcon::edit, QStringLiteral("Editar"), {}},
                         {OutlineIcon::sync, QStringLiteral("Sincronizar"), {}}}}));
    // Here nullptr stands where the row above has its medal, and the detail and title are default
    // strings. That leaves the long key as the only text, which shows how it wraps.
    rowsLayout->addWidget(ItemRow::itemRowCheckList(nullptr, AppColors::canvasColor,
                                                    QStringLiteral("Una clave larga que ocupa dos líneas porque la "
                                                                   "fila no tiene título ni más espacio disponible"),
                                                    QString(), OutlineIcon::store, QString()));
    // Passing one container makes row() skip the flow layout, so the item rows get the full width
    // instead of being set side by side.
    rows << row(QStringLiteral("itemRowCheckList (con título y detalle; sin título)"), {rows2});
    // These cards also travel in one container, whose horizontal layout keeps them on a single
    // line at any width.
    auto *cards = new QWidget;
    auto *cardsLayout = new QHBoxLayout(cards);
    cardsLayout->setContentsMargins(0, 0, 0, 0);
    cardsLayout->addWidget(new TempleProgressIndicator());
    cardsLayout->addWidget(new TempleProgressIndicator(QStringLiteral("Migrando base de datos...\nPor favor espera")));
    cardsLayout->addWidget(new SafeNetworkImage(QString(), QString(), 90));
    // The stretch takes up the spare width on the right, so the cards stay together on the left.
    cardsLayout->addStretch();
    rows << row(QStringLiteral("TempleProgressIndicator (sin y con texto) y SafeNetworkImage sin dirección"), {cards});
    auto *notice =
        new MessageErrorScroll(QStringLiteral("Error al cargar los artículos"), QStringLiteral("Algo ha salido mal"));
    // A fixed height makes the space for the notice independent of its text and of the height the
    // section has to spare.
    notice->setFixedHeight(170);
    rows << row(QStringLiteral("MessageErrorScroll"), {notice});
    return section(QStringLiteral("Elementos de presentación"), QString(), rows);
}

QWidget *fieldsSection() {
    QList<QWidget *> rows;
    auto *empty = FormWidgets::textFormField(QStringLiteral("Usuario"), {.prefixIcon = OutlineIcon::person});
    auto *filled = FormWidgets::textFormField(
        QStringLiteral("Correo"), {.hintText = QStringLiteral("tu@tienda.com"), .prefixIcon = OutlineIcon::mail});
    filled->setText(QStringLiteral("ventas@tienda.com"));
    auto *invalid = FormWidgets::textFormField(QStringLiteral("Nombre"));
    // Nothing has been entered in this field, so calling validate() by hand brings up the error
    // state without any user input.
    invalid->validate();
    auto *password = FormWidgets::textFormField(
        QStringLiteral("Contraseña"), {.isPassword = true, .hiddenPassword = true, .prefixIcon = OutlineIcon::lock});
    password->setText(QStringLiteral("secreto"));
    auto *phone = FormWidgets::textFormField(QStringLiteral("Teléfono"), {.isRequired = false, .isPhone = true});
    phone->setText(QStringLiteral("5512345678"));
    auto *disabled = FormWidgets::textFormField(QStringLiteral("Sucursal"), {.enabled = false});
    disabled->setText(QStringLiteral("Centro"));
    auto *small = FormWidgets::textFormField(QString(), {.msgError = QString()});
    // Validated while empty like the field above, but with a default string as its message, so the
    // error state shows without a text.
    small->validate();
    // One fixed width makes the fields line up in even columns when they flow, whatever width
    // their labels or messages would ask for.
    for (TextFormField *field : {empty, filled, invalid, password, phone, disabled, small})
        field->setFixedWidth(250);
    rows << row(QStringLiteral("textFormField: vacío, con texto, con error, contraseña, teléfono, deshabilitado, "
                               "error sin mensaje"),
                {empty, filled, invalid, password, phone, disabled, small});
    // Check boxes and switches pass a bool to their callback, so kNoop, which takes no argument,
    // can't be used for them.
    const auto noop = [](bool) {};
    rows << row(QStringLiteral("inputCheckBox: marcado, sin marcar con descripción, deshabilitado, cargando"),
                {FormWidgets::inputCheckBox(noop, QStringLiteral("Recordarme"), true),
                 FormWidgets::inputCheckBox(noop, QStringLiteral("Sincronizar imágenes"), false,
                                            {.description = QStringLiteral("Sube las imágenes a la plataforma")}),
                 FormWidgets::inputCheckBox(noop, QStringLiteral("Deshabilitado"), true, {.enable = false}),
                 FormWidgets::inputCheckBox(noop, QStringLiteral("Cargando"), false, {.isLoading = true})});
    // The dark mode switch starts from AppTheme::isDark(), so it is on in the dark page and off in
    // the light one. The last switch leaves onChanged out, which is how a switch without an action
    // is shown.
    rows << row(
        QStringLiteral("inputSwitch: encendido, apagado con descripción, modo oscuro, sin acción"),
        {FormWidgets::inputSwitch(QStringLiteral("Sincronización automática"), true, {.onChanged = noop}),
         FormWidgets::inputSwitch(QStringLiteral("Animaciones"), false,
                                  {.description = QStringLiteral("Entradas con desvanecido"), .onChanged = noop}),
         FormWidgets::inputSwitch(QStringLiteral("Modo oscuro"), AppTheme::isDark(),
                                  {.isModeDark = true, .onChanged = noop}),
         FormWidgets::inputSwitch(QStringLiteral("Sin acción"), true)});
    // Fixed dates, not today's, give the fields the same arguments on every run. The dates shown,
    // 5 March 2026 and 31 January 2026, lie between first and last, and std::nullopt means that no
    // date is chosen.
    const QDate first(2020, 1, 1);
    const QDate last(2026, 12, 31);
    const auto onDate = [](std::optional<QDate>) {};
    rows << row(
        QStringLiteral("dateFormField: con fecha, con texto de ayuda, sin texto, deshabilitado"),
        {FormWidgets::dateFormField(QDate(2026, 3, 5), first, QStringLiteral("Desde"), last, QString(), last, onDate),
         FormWidgets::dateFormField(std::nullopt, first, QStringLiteral("Hasta"), last, QStringLiteral("Hasta"), last,
                                    onDate),
         FormWidgets::dateFormField(std::nullopt, first, QString(), last, QString(), last, onDate),
         FormWidgets::dateFormField(QDate(2026, 1, 31), first, QString(), last, QString(), last, onDate,
                                    {.enabled = false})});
    auto *registered = CustomDropdowns::dropdownCustom<QString>(
        {QStringLiteral("Todos"), QStringLiteral("Sí"), QStringLiteral("No")}, QStringLiteral("Todos"), {});
    registered->setFixedWidth(180);
    // The current value must be one of the offered ones, as 50 is among 20, 50 and 100.
    auto *pageSize = CustomDropdowns::dropdownMenuCustom<int>(AppTheme::current().cardColor, 50, {}, {20, 50, 100});
    rows << row(QStringLiteral("dropdownCustom y dropdownMenuCustom"), {registered, pageSize});
    // A type that is not a string makes the rows depend on itemLabel to turn an item into text,
    // which nameOf does for them.
    struct Branch {
        int id;
        QString name;
    };
    const std::vector<Branch> branches = {{1, QStringLiteral("Centro")}, {2, QStringLiteral("Norte")}};
    const auto nameOf = [](const Branch &b) { return b.name; };
    // The selection is given twice: currentSelection holds branches[1], which is Norte with id 2,
    // and isSelected matches id 2. Change both together, or they will name different branches.
    // Branch has no operator==, so the predicate is what decides a match.
    auto *loaded = AppAsyncDropdownRow<Branch>::create({.label = QStringLiteral("Sucursal:"),
                                                        .state = AsyncList<Branch>::of(branches),
                                                        .itemLabel = nameOf,
                                                        .hint = QStringLiteral("Elige una sucursal"),
                                                        .onClear = [] {},
                                                        .currentSelection = branches[1],
                                                        .isSelected = [](const Branch &b) { return b.id == 2; },
                                                        .labelWidth = 110});
    auto *loading = AppAsyncDropdownRow<Branch>::create({.label = QStringLiteral("Departamento:"),
                                                         .state = AsyncList<Branch>::loading(),
                                                         .itemLabel = nameOf,
                                                         .labelWidth = 110});
    // A failed list carries an error text and no items, so there is nothing for an itemLabel to
    // name.
    auto *failed = AppAsyncDropdownRow<Branch>::create(
        {.label = QStringLiteral("Lista de Precios:"), .state = AsyncList<Branch>::failed(QStringLiteral("x"))});
    auto *validated = AppAsyncDropdownRow<Branch>::create(
        {.label = QStringLiteral("Categoría:"),
         .state = AsyncList<Branch>::of(branches),
         .itemLabel = nameOf,
         .hint = QStringLiteral("Elige una categoría"),
         .validator =
             [](const std::optional<Branch> &b) {
                 // A chosen branch gives no message and an empty optional gives the text. The
                 // explicit std::optional<QString> is needed because std::nullopt and a plain
                 // QString have no common type for the two arms.
                 return b ? std::nullopt : std::optional<QString>(QStringLiteral("Selecciona una categoría"));
             },
         .labelWidth = 110});
    // No currentSelection was passed, so validating now runs the validator with nothing chosen and
    // its message is on the page from the start.
    validated->validate();
    // The rows are stacked in their own container because labels of equal width line up only when
    // the rows stand below each other.
    auto *dropdownColumn = new QWidget;
    auto *dropdownLayout = new QVBoxLayout(dropdownColumn);
    dropdownLayout->setContentsMargins(0, 0, 0, 0);
    dropdownLayout->setSpacing(10);
    // A braced list in a range-for needs one element type, and the casts make it QWidget * for all
    // four rows.
    for (QWidget *w : {static_cast<QWidget *>(loaded), static_cast<QWidget *>(loading), static_cast<QWidget *>(failed),
                       static_cast<QWidget *>(validated)})
        dropdownLayout->addWidget(w);
    // The cap keeps the dropdowns from stretching across the whole section on a wide page.
    dropdownColumn->setMaximumWidth(620);
    rows << row(QStringLiteral("AppAsyncDropdownRow: lista con selección, cargando, error, validación"),
                {dropdownColumn});
    return section(QStringLiteral("Campos de formulario"),
                   QStringLiteral("Campos, casillas, interruptores, fechas y menús"), rows);
}

QWidget *iconsSection() {
    QList<QWidget *> icons;
    // Both ends are included, so the icon at kLast is drawn too. The result of fromCodePoint() is
    // dereferenced at once, so every code in the range has to belong to an icon; don't leave gaps
    // when adding some.
    for (char32_t code = OutlineIcons::kFirst; code <= OutlineIcons::kLast; ++code) {
        auto *label = new QLabel;
        label->setPixmap(
            OutlineIcons::pixmap(*OutlineIcons::fromCodePoint(code), 24, AppTheme::current().iconColor, 2.0));
        // The tooltip gives the code point in hexadecimal, so U+E000 reads "e000", which lets a
        // reader find the code of an icon by hovering over it.
        label->setToolTip(QString::number(static_cast<uint>(code), 16));
        icons << label;
    }
    return section(QStringLiteral("Iconos"), QStringLiteral("Juego de iconos de contorno, U+E000 en adelante"),
                   {row(QString(), icons)});
}

} // namespace

// The page is returned without a parent, so the caller has to delete it; the gallery test holds it
// in a std::unique_ptr. The background and the title are chosen once here, so each theme needs a
// newly built page.
QWidget *buildKitGallery() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("kitGallery"));
    // A child widget doesn't paint its own Window colour unless this is set, so the palette below
    // would have no effect if the page were placed inside another widget.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, AppTheme::current().scaffoldBackground);
    page->setPalette(palette);
    auto *grid = new QGridLayout(page);
    // The margins also keep the corner bare: the gallery test reads the pixel at (2, 2) and
    // expects the scaffold background there, well inside the 24 pixels on the left and 20 at the
    // top.
    grid->setContentsMargins(24, 20, 24, 24);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(20);
    auto *title = new AppTextLabel(SysText::pageTitle(AppTheme::isDark() ? QStringLiteral("Controles · tema oscuro")
                                                                         : QStringLiteral("Controles · tema claro")));
    grid->addWidget(title, 0, 0, 1, 2);
    // The two columns are separate vertical layouts and not grid rows, so a tall section on one
    // side doesn't push down its neighbour on the other. They have no parent until addLayout()
    // hands them to the grid.
    auto *left = new QVBoxLayout;
    left->setSpacing(20);
    left->addWidget(buttonsSection());
    left->addWidget(displaySection());
    // The stretch collects the spare height at the bottom, so the sections of the shorter column
    // stay at the top.
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(fieldsSection());
    right->addStretch();
    grid->addLayout(left, 1, 0);
    grid->addLayout(right, 1, 1);
    grid->addWidget(iconsSection(), 2, 0, 1, 2);
    // Width is shared 5 to 6 in favour of the form fields. A page of 1920 pixels has 1852 left
    // after the margins and the gap, which makes about 842 for the left column and 1010 for the
    // right one, as long as the contents fit.
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 6);
    // Row 3 holds nothing and is the only row with a stretch, so extra height gathers below the
    // icons instead of pulling the sections apart.
    grid->setRowStretch(3, 1);
    return page;
}

// The search goes by type through all descendants, and a gallery without a ButtonTooltip is left
// as it is. Don't count on the popover being open on return: the gallery test waits for isOpen()
// before it grabs the image.
void openGalleryPopover(QWidget *gallery) {
    if (auto *tooltip = gallery->findChild<ButtonTooltip *>())
        tooltip->open();
}

} // namespace corvane::test
