/*
 * Checks the article detail view at two levels. The plain tests build an ArticleDetailModel from
 * its inputs, hand it a detail or an error, and compare titles, sections and rows without a
 * widget. The fixture tests open the real dialog over a platform double and an ERP service, press
 * its header button and watch the window, the user messages, the requests and the list reloads.
 * Both levels share the sample article built below, whose values come back in the expected rows,
 * so a change there moves many expectations. Dialog tests wait for settled() before they read
 * sections, because the detail arrives asynchronously.
 */
#include "state/articles/article_state_fixture.h"

#include "state/article_actions.h"
#include "state/article_list.h"
#include "state/article_registration.h"
#include "state/erp_service.h"
#include "ui/articles/article_detail_dialog.h"
#include "ui/articles/article_detail_model.h"
#include "ui/articles/article_row_actions.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/status_indicator.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

namespace corvane {

// Rows read as text in the failures.
void PrintTo(const ArticleDetailRow &r, std::ostream *os) {
    *os << r.label.toStdString() << "=" << r.value.toStdString() << (r.badge.isEmpty() ? "" : " [")
        << r.badge.toStdString() << (r.badge.isEmpty() ? "" : "]") << (r.dividerBefore ? " (divider)" : "");
}

} // namespace corvane

namespace corvane::test {
namespace {

using Model = ArticleDetailModel;
using Row = ArticleDetailRow;
using Kind = ArticleDetailSection::Kind;

// The flags pick the mode the model ends up in: esNuevo registers, eliminado gives the rescued
// view, and package only writes "S" or "N" into esPaquete. The description is left unset, so it
// reads "-" in the expected rows, while 112.5 and 12 come back as "$112.50" and "12.0 uds.".
Articulo article(bool esNuevo, bool package = false, bool eliminado = false) {
    Articulo a;
    a.clave = QStringLiteral("A-1");
    a.sku = QStringLiteral("SKU-1");
    a.nombre = QStringLiteral("Taza");
    a.precioBase = 112.5;
    a.existencias = 12;
    a.esNuevo = esNuevo;
    a.eliminado = eliminado;
    a.esPaquete = package ? QStringLiteral("S") : QStringLiteral("N");
    return a;
}

// Badge and badge colour stay empty, so comparing with such a row also asserts that the model
// added no badge. Rows that do carry one are written out in braces where they are expected.
Row row(const QString &label, const QString &value, bool dividerBefore = false) {
    return {label, value, {}, {}, dividerBefore};
}

// Keeps the order of the sections, so one comparison covers which sections are present and how
// they follow each other.
QStringList titles(const std::vector<ArticleDetailSection> &sections) {
    QStringList out;
    for (const ArticleDetailSection &s : sections)
        out << s.title;
    return out;
}

// The result points into the caller's vector and dies with it, or when that vector is assigned
// again. It is null for an unknown title, and the callers dereference it at once, which is why
// they compare titles() beforehand.
const ArticleDetailSection *section(const std::vector<ArticleDetailSection> &sections, const QString &title) {
    for (const ArticleDetailSection &s : sections)
        if (s.title == title)
            return &s;
    return nullptr;
}

// Title, header button and icon of every mode; the rescued mode wins whatever else applies.
TEST(ArticleDetailModelTest, TitleButtonAndIconByMode) {
    // The model inputs are filled by position: the article, the flag for being opened from the
    // picker, then the price, stock and image push flags. Flags left out of a braced case keep
    // their defaults.
    struct Case {
        const char *name;
        Model::Inputs in;
        QString title;
        Model::Button button;
        OutlineIcon icon;
    };
    // A push is made on an article that is already registered and not from the picker, so both are
    // fixed here and a case only names the package flag and the kind of push.
    const auto pushed = [](bool package, bool price, bool stock, bool images) {
        return Model::Inputs{article(false, package), false, price, stock, images};
    };
    // Two distinctions are easy to lose here. Plain details and register keep "Artículo" in the
    // title for a package, while the assign and push titles switch to "Paquete". The icon also
    // separates a new package (cart) from a registered one (store). The last case sets new,
    // package, deleted and picker together to pin that the deleted flag wins.
    const QList<Case> cases = {
        {"register", {article(true)}, "Registrar Artículo", Model::Button::save, OutlineIcon::add},
        {"register a package", {article(true, true)}, "Registrar Artículo", Model::Button::save, OutlineIcon::cart},
        {"details", {article(false)}, "Detalle del Artículo", Model::Button::none, OutlineIcon::tag},
        {"details of a package",
         {article(false, true)},
         "Detalle del Artículo",
         Model::Button::none,
         OutlineIcon::store},
        {"assign a new article",
         {article(true), true},
         "Detalle del Artículo - Asignar a Sync Parcial",
         Model::Button::none,
         OutlineIcon::add},
        {"assign a package",
         {article(true, true), true},
         "Detalle del Paquete - Asignar a Sync Parcial",
         Model::Button::none,
         OutlineIcon::cart},
        {"price", pushed(false, true, false, false), "Actualizar Precio del Artículo", Model::Button::none,
         OutlineIcon::sync},
        {"price of a package", pushed(true, true, false, false), "Actualizar Precio del Paquete", Model::Button::none,
         OutlineIcon::sync},
        {"stock of a package", pushed(true, false, true, false), "Actualizar Stock del Paquete", Model::Button::none,
         OutlineIcon::database},
        {"stock", pushed(false, false, true, false), "Actualizar Stock del Artículo", Model::Button::none,
         OutlineIcon::database},
        {"images", pushed(false, false, false, true), "Actualizar Imágenes del Artículo", Model::Button::none,
         OutlineIcon::image},
        {"images of a package", pushed(true, false, false, true), "Actualizar Imágenes del Paquete",
         Model::Button::none, OutlineIcon::image},
        {"rescued, new and from the picker",
         {article(true, true, true), true},
         "Detalles Rescatados del Artículo",
         Model::Button::remove,
         OutlineIcon::trash},
    };
    // No detail is handed over before the checks, so title, button, icon and key line have to come
    // from the inputs alone, while the body is still loading.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Model m(c.in);
        EXPECT_EQ(m.title(), c.title);
        EXPECT_EQ(m.button(), c.button);
        EXPECT_EQ(m.icon(), c.icon);
        EXPECT_EQ(m.keyLine(), QStringLiteral("Clave: A-1"));
    }
    // An article without a key still gets its key line, with a dash in place of the key.
    Articulo keyless = article(false);
    keyless.clave.reset();
    EXPECT_EQ(Model({keyless}).keyLine(), QStringLiteral("Clave: -"));
}

// A new article's sections: its tags (or the notice), taxes (the section even without any),
// the row article's price and stock lists, and a package's components.
TEST(ArticleDetailModelTest, RegisterSectionsAndTheirRows) {
    // The row article is a new package with its own price and stock lists. Each list holds one
    // entry with its amount and one without, so the fallbacks are checked beside the normal
    // formatting.
    Articulo a = article(true, true);
    PrecioPublicacion general;
    general.claveListaPrecio = QStringLiteral("GENERAL");
    general.precio = 149.9;
    PrecioPublicacion noPrice;
    // With no price set, this entry is still listed and shows "$0.00" instead of being dropped.
    noPrice.claveListaPrecio = QStringLiteral("MAYOREO");
    ExistenciaPublicacion unnamed;
    // A warehouse key without text is shown as "DEFAULT". The next entry is the opposite case: it
    // has a key but no stock, and shows "0.0 uds.".
    unnamed.claveAlmacen = QString();
    unnamed.existencia = 4;
    ExistenciaPublicacion noStock;
    noStock.claveAlmacen = QStringLiteral("ALM-2");
    a.preciosPublicacion = std::vector{general, noPrice};
    a.existenciaPublicaciones = std::vector{unnamed, noStock};

    // The body stays in loading until setDetail() or setError() is called. An empty detail counts
    // as an answer too, as the next step shows.
    Model m({a});
    EXPECT_EQ(m.body(), Model::Body::loading);
    m.setDetail(std::nullopt); // no ERP service: the sections still show, from the row article
    std::vector<ArticleDetailSection> s = m.sections();
    EXPECT_EQ(titles(s), (QStringList{"Información General", "Etiquetas", "Impuestos", "Lista de precios",
                                      "Lista de existencias", "Articulos del Paquete"}));
    EXPECT_EQ(section(s, "Etiquetas")->kind, Kind::tags);
    EXPECT_EQ(section(s, "Etiquetas")->emptyText, QStringLiteral("Sin etiquetas asignadas"));
    // Taxes and package components are drawn as sections without rows when there is nothing to
    // list, whereas the image section is missing from the titles above until a detail brings
    // images.
    EXPECT_TRUE(section(s, "Impuestos")->rows.empty());
    EXPECT_TRUE(section(s, "Articulos del Paquete")->rows.empty());
    EXPECT_TRUE(section(s, "Información General")->catalogs);
    EXPECT_EQ(
        section(s, "Información General")->rows,
        (std::vector<Row>{row("Clave", "A-1"), row("SKU", "SKU-1"), row("Nombre", "Taza"), row("Descripción", "-")}));
    // The label "Precio " ends in a space. That is part of the compared text, so trimming it in
    // the model would fail here.
    EXPECT_EQ(section(s, "Lista de precios")->rows,
              (std::vector<Row>{row("Clave", "GENERAL"), row("Precio ", "$149.90"), row("Clave", "MAYOREO"),
                                row("Precio ", "$0.00")}));
    EXPECT_EQ(section(s, "Lista de existencias")->rows,
              (std::vector<Row>{row("Clave Almacén", "DEFAULT"), row("Existencias", "4.0 uds."),
                                row("Clave Almacén", "ALM-2"), row("Existencias", "0.0 uds.")}));

    // Starts as a copy of the row article, so its price and stock lists stay the same and only the
    // fields set below add something to the sections.
    Articulo detail = a;
    detail.descripcion = QStringLiteral("Taza de barro");
    Etiqueta tag;
    tag.nombre = QStringLiteral("Cocina");
    // The second tag has no name. It stays in the list as an empty text, so the expected tags have
    // two entries and the "no tags" notice is gone.
    detail.etiquetas = std::vector{tag, Etiqueta{}};
    ImpuestoArticulo iva;
    iva.clave = QStringLiteral("002");
    iva.nombreImpuesto = QStringLiteral("IVA");
    iva.porcentaje = 16;
    iva.tipoFactor = QStringLiteral("Tasa");
    // A tax with nothing set checks the fallbacks: dashes for the texts and "0.00 %" for the rate.
    // The filled one prints four decimals, 16 becoming "16.0000 %".
    ImpuestoArticulo bare;
    detail.impuestosArticulos = std::vector{iva, bare};
    Imagen image;
    image.urlImagen = QStringLiteral("https://img.example.com/1.png");
    detail.imagenes = std::vector{image, Imagen{}};
    Articulo component = article(false);
    component.descripcion = QStringLiteral("Barro");
    component.cantidadPaquete = 2;
    // The empty second component shows how a package entry reads without data, next to one that
    // has every shown field.
    detail.articulosPaquete = std::vector{component, Articulo{}};
    m.setDetail(detail);
    // Only the name differs, so the name on the kept article tells which of the two calls supplied
    // it.
    Articulo later = detail;
    later.nombre = QStringLiteral("Otra");
    m.setDetail(later); // shown, but the first article stays the kept one
    EXPECT_EQ(m.kept()->nombre, QStringLiteral("Taza"));
    // Assigning a new result here ends the life of the earlier sections. The pointers used from
    // now on are looked up again.
    s = m.sections();
    EXPECT_EQ(titles(s), (QStringList{"Información General", "Etiquetas", "Imagenes", "Impuestos", "Lista de precios",
                                      "Lista de existencias", "Articulos del Paquete"}));
    EXPECT_EQ(section(s, "Información General")->rows.back(), row("Descripción", "Taza de barro"));
    EXPECT_EQ(section(s, "Etiquetas")->tags, (QStringList{"Cocina", ""}));
    EXPECT_TRUE(section(s, "Etiquetas")->emptyText.isEmpty());
    const ArticleDetailSection *images = section(s, "Imagenes");
    // Stops the test before the tiles are indexed if their number is wrong.
    ASSERT_EQ(images->images.size(), 2u);
    // The gap is the space after a tile: 10 between two images and 0 after the last one. The
    // second image has no address and therefore becomes a placeholder.
    EXPECT_EQ(images->images[0].gap, 10);
    EXPECT_EQ(images->images[1].gap, 0);
    EXPECT_TRUE(images->images[1].placeholder);
    // Outside an image push the tiles are neutral: canvas fill, full opacity and no legend,
    // whatever marks the images carry.
    EXPECT_EQ(images->images[0].fill, AppColors::canvasColor);
    EXPECT_EQ(images->images[0].opacity, 1.0);
    EXPECT_FALSE(images->legend);
    EXPECT_EQ(section(s, "Impuestos")->rows,
              (std::vector<Row>{row("Clave", "002"), row("Nombre", "IVA"), row("Porcentaje", "16.0000 %"),
                                row("Tipo de Factor", "Tasa"), row("Clave", "-", true), row("Nombre", "-"),
                                row("Porcentaje", "0.00 %"), row("Tipo de Factor", "-")}));
    // The first row of the second component carries the divider, which separates entries without a
    // line above the first. A missing component description is an empty text here, unlike the dash
    // used for its name, key and SKU.
    EXPECT_EQ(
        section(s, "Articulos del Paquete")->rows,
        (std::vector<Row>{row("Nombre", "Taza"), row("Clave", "A-1"), row("SKU", "SKU-1"), row("Descripción", "Barro"),
                          row("Cantidad", "2.0 uds."), row("Nombre", "-", true), row("Clave", "-"), row("SKU", "-"),
                          row("Descripción", ""), row("Cantidad", "0.0 uds.")}));

    // A registered article shows its base data instead, and neither tags nor taxes.
    Model details({article(false)});
    // The same rich detail is reused on purpose: it holds tags, taxes, images, lists and
    // components, and the details mode must leave all of them out.
    details.setDetail(detail);
    EXPECT_EQ(titles(details.sections()), (QStringList{"Información General", "Datos base"}));
    EXPECT_EQ(section(details.sections(), "Datos base")->rows,
              (std::vector<Row>{row("Precio Base", "$112.50"), row("Existencias en total", "12.0 uds.")}));
    // The flag is true for a new article and false for a registered one, so it follows the mode
    // and not the detail, which is the same in both.
    EXPECT_FALSE(section(details.sections(), "Información General")->catalogs);

    // A failed detail: the error in place of the sections.
    Model failed({article(true)});
    // No detail was set before the error, so there is no kept article either and nothing that a
    // register could send.
    failed.setError(QStringLiteral("Artículo no encontrado"));
    EXPECT_EQ(failed.body(), Model::Body::error);
    EXPECT_FALSE(failed.kept().has_value());
}

// The push results: the status card, the price and stock rows with their badges, the image
// tiles by their marks with the legend.
TEST(ArticleDetailModelTest, PushResults) {
    // The expected colours come from the same helper, asked with the sign of the badge, so a theme
    // change does not break the test but a wrong sign does.
    const QColor orange = ColorsHelpers::getConceptColor(QStringLiteral("=")).main();
    const QColor green = ColorsHelpers::getConceptColor(QStringLiteral("+")).main();
    // Carries the before and after values that the push rows compare. The price goes from 100 to
    // 100 and gives an equal badge, the stock from 7 to 12 and gives a plus of 5.
    Articulo platform = article(false);
    platform.precioAnterior = 100;
    platform.precioActual = 100;
    platform.existenciasAnterior = 7;
    platform.existenciasActual = 12;
    // Title and detail are left empty. The model fills them in with the general heading and the
    // key line, while the message is passed through unchanged.
    const ArticleDetailStatus status{{}, QStringLiteral("No hay cambios en el precio"), SnackBarType::info, {}};

    // Filled by position: article, not from the picker, price push on, stock and images off, then
    // the status card and the article with the pushed values.
    Model price({article(false), false, true, false, false, status, platform});
    Articulo detail = article(false);
    // This entry has a key but no price, so the "$100.00" in the rows below can only come from the
    // platform's article.
    PrecioPublicacion entry;
    entry.claveListaPrecio = QStringLiteral("GENERAL");
    detail.preciosPublicacion = std::vector{entry};
    price.setDetail(detail);
    ASSERT_TRUE(price.status().has_value());
    EXPECT_EQ(price.status()->title, QStringLiteral("Estado de Sincronización"));
    EXPECT_EQ(price.status()->message, QStringLiteral("No hay cambios en el precio"));
    EXPECT_EQ(price.status()->detail, QStringLiteral("Clave: A-1"));
    EXPECT_EQ(titles(price.sections()), QStringList{"Lista de precios"});
    // The rows are compared as exact text: the full stop after "Precio Anterior" and the two
    // spaces in "=  0.0" belong to it. The badge stands on the previous price, not on the current
    // one.
    EXPECT_EQ(price.sections()[0].rows, (std::vector<Row>{row("Clave", "GENERAL"),
                                                          row("Precio Actual", "$100.00"),
                                                          {"Precio Anterior.", "$100.00", "=  0.0", orange, false}}));
    // A later detail replaces the one shown, although the kept article would stay the first.
    // Without price entries the key row remains and reads "-".
    price.setDetail(article(false)); // no price entries
    EXPECT_EQ(price.sections()[0].rows[0], row("Clave", "-"));

    // For a package the stock push also lists the components. The empty detail leaves no warehouse
    // entry, so the key falls back to "DEFAULT", and 12 against 7 gives the badge "+ 5.0".
    Model stock({article(false, true), false, false, true, false, status, platform});
    stock.setDetail(std::nullopt);
    EXPECT_EQ(titles(stock.sections()), (QStringList{"Lista de existencias", "Articulos del Paquete"}));
    EXPECT_EQ(stock.sections()[0].rows,
              (std::vector<Row>{row("Clave Almacén", "DEFAULT"),
                                row("Existencias Actual", "12.0 uds."),
                                {"Existencias Anterior", "7.0 uds.", "+ 5.0", green, false}}));

    Articulo withImages = platform;
    // The three images cover the three states of the mark: true, false and not set.
    Imagen present, fresh, dropped;
    present.urlImagen = QStringLiteral("https://img.example.com/a.png");
    present.sincronizada = true;
    fresh.urlImagen = QStringLiteral("https://img.example.com/b.png");
    fresh.sincronizada = false;
    dropped.urlImagen = QStringLiteral("https://img.example.com/c.png");
    withImages.imagenes = std::vector{present, fresh, dropped};
    Model images({article(false), false, false, false, true, status, withImages});
    // The images are on the article passed with the push result, so the tiles have to be drawn
    // even though the detail is empty.
    images.setDetail(std::nullopt);
    const std::vector<ArticleDetailSection> s = images.sections();
    ASSERT_EQ(titles(s), QStringList{"Imagenes"});
    EXPECT_TRUE(s[0].legend);
    struct Tile {
        QColor fill;
        double opacity;
        int gap;
    };
    // In the order of the images above: mark true keeps the neutral tile, false is the success
    // colour and unset the error colour, both of these at 0.6 opacity. The last tile has no gap
    // after it.
    const std::vector<Tile> expected{
        {AppColors::canvasColor, 1.0, 10}, {AppColors::successColor, 0.6, 10}, {AppColors::errorColor, 0.6, 0}};
    ASSERT_EQ(s[0].images.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[0].images[i].fill, expected[i].fill);
        EXPECT_EQ(s[0].images[i].opacity, expected[i].opacity);
        EXPECT_EQ(s[0].images[i].gap, expected[i].gap);
        EXPECT_FALSE(s[0].images[i].placeholder);
    }
    // A tile can also be built without an image. It is then a placeholder, and here it takes the
    // error colour, like an image whose mark is not set.
    const ArticleImageTile none = Model::tile(nullptr, 0, true);
    EXPECT_TRUE(none.placeholder);
    EXPECT_EQ(none.fill, AppColors::errorColor);
}

// The rescued mode shows only the general details, its dates to the millisecond.
TEST(ArticleDetailModelTest, RescuedRows) {
    // Marked as a package as well, to show that the rescued view adds no component section for it.
    Articulo a = article(false, true, true);
    a.descripcion.reset();
    a.fechaRegistro = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    // No detail is set, yet the body already shows sections: this mode works from the row article
    // alone and does not wait for a load.
    Model m({a});
    EXPECT_EQ(m.body(), Model::Body::sections);
    ASSERT_EQ(titles(m.sections()), QStringList{"Detalles generales"});
    EXPECT_EQ(
        m.sections()[0].rows,
        (std::vector<Row>{row("Nombre", "Taza"), row("Clave", "A-1"), row("SKU", "SKU-1"), row("Descripción", "-"),
                          row("Fecha creación", "2024-03-05 14:07:09.000"), row("Fecha eliminación", "-")}));
    // The fraction is padded to three digits, so 450 milliseconds print as ".450" and the whole
    // second in the rows above as ".000". A date that is not set reads "-".
    EXPECT_EQ(Model::rescuedDate(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 450))),
              QStringLiteral("2024-12-31 23:59:59.450"));
}

// The dialog over the loopback platform and ERP: "Guardar" registers the kept article, closes
// and reloads, or stays open on failure; "Eliminar" closes either way and reloads only on
// success.
class ArticleDetailDialogTest : public ArticleStateTest {
protected:
    StoreKind storeKind() const override { return StoreKind::sqlite; }
    void SetUp() override {
        ArticleStateTest::SetUp();
        // A failed assertion or a skip in the base class only leaves the base's own SetUp, so it
        // has to be checked here before the rest of the setup goes on.
        if (HasFatalFailure() || IsSkipped())
            return;
        // The host has to be shown and larger than the dialog: one test clicks on a free corner of
        // it, and the image legend test resizes it to switch layouts.
        host.resize(1200, 800);
        host.show();
        // Counts each invalidation of the article count as one list reload. The host is the
        // receiver, so the connection ends with it.
        QObject::connect(&context().articles(), &ArticleList::countInvalidated, &host, [this] { ++reloads; });
    }
    // Returns once the detail has loaded or failed, so a test can read the dialog straight away.
    // The host is its parent, but the pointer owns it: it is destroyed at the end of the test
    // body, before the host. A value is returned, so the wait uses EXPECT, since ASSERT needs a
    // void function.
    std::unique_ptr<ArticleDetailDialog> open(Articulo row) {
        auto dialog = std::make_unique<ArticleDetailDialog>(context(), service, FlujoProvider::queryArticles,
                                                            Model::Inputs{std::move(row)}, &host);
        dialog->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->settled(); }, 30000));
        return dialog;
    }
    // Reads the article through the ERP service and marks it as new, which puts the dialog into
    // register mode. If the read fails, a blank article comes back and the later checks fail
    // instead.
    Articulo erpArticle(const QString &clave) {
        Articulo a = await(service->getArticuloByClave(clave)).result.value_or(Articulo{});
        a.esNuevo = true;
        return a;
    }
    // Visibility is asked relative to the dialog, so labels hidden inside it are left out even
    // when the dialog itself is not on screen.
    QStringList sectionTitles(QWidget &dialog) {
        QStringList out;
        for (QLabel *l : dialog.findChildren<QLabel *>(QStringLiteral("sectionTitle")))
            if (l->isVisibleTo(&dialog))
                out << l->text();
        return out;
    }

    // Parent of the dialogs and outlives those held in a test body. The counter after it grows
    // until a test sets it back to 0.
    QWidget host;
    int reloads = 0;
};

TEST_F(ArticleDetailDialogTest, GuardarRegistersOrStaysOpen) {
    // Failure first: the platform cannot be asked, so nothing is created and the dialog stays.
    platform.failAlways("GET", QStringLiteral("/Articulos"), PlatformFault::status(503));
    std::unique_ptr<ArticleDetailDialog> dialog = open(erpArticle(ErpFixture::kPlain));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Registrar Artículo"));
    EXPECT_EQ(sectionTitles(*dialog), (QStringList{"Información General", "Etiquetas", "Imagenes", "Impuestos",
                                                   "Lista de precios", "Lista de existencias"}));
    // The loaded detail has become the kept article, which is what the button registers. Without
    // it the press below would have nothing to send.
    ASSERT_TRUE(dialog->model().kept().has_value());
    ASSERT_NE(dialog->headerButton(), nullptr);
    dialog->pressHeaderButton();
    // Busy has to be set within the press itself. Otherwise the wait on the next line could end
    // before the work had begun.
    EXPECT_TRUE(dialog->model().busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->model().busy(); }, 30000));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 0);
    EXPECT_EQ(reloads, 0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first().type, SnackBarType::danger);

    // Then the platform answers: registered, closed and the list reloaded.
    platform.clearFaults();
    // Removes the failure message, so the first message checked at the end is the one from the
    // second attempt. The same dialog is pressed again, which shows that a failure leaves it
    // usable.
    m_sink->messages.clear();
    dialog->pressHeaderButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000));
    EXPECT_EQ(platform.countOf("POST", QStringLiteral("/Articulos")), 1);
    EXPECT_TRUE(platform.articulo(ErpFixture::kPlain).has_value());
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(messages().first().text, ArticleRegistration::kRegistered);
}

TEST_F(ArticleDetailDialogTest, EliminarClosesAndReloadsOnlyOnSuccess) {
    // The refused deletion comes first, and its fault is cleared at the end of the round so the
    // second one gets through. Each round has its own key, so neither sees the other's rows.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        const QString clave = refused ? QStringLiteral("DEL-1") : QStringLiteral("DEL-2");
        // The article has to exist on the platform before it can be deleted there.
        platform.putArticulo(Json{{"clave", clave.toStdString()}, {"nombre", "Borrar"}});
        if (refused)
            platform.failAlways("DELETE", QStringLiteral("/Articulos"), PlatformFault::status(500));
        reloads = 0;
        m_sink->messages.clear();
        // Marked as deleted, which opens the rescued view and makes the header button the one that
        // removes.
        Articulo row = article(false, false, true);
        row.clave = clave;
        std::unique_ptr<ArticleDetailDialog> dialog = open(row);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Detalles Rescatados del Artículo"));
        EXPECT_EQ(sectionTitles(*dialog), QStringList{"Detalles generales"});
        dialog->pressHeaderButton();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000));
        EXPECT_EQ(reloads, refused ? 0 : 1);
        // The local row looked up here is there only after the platform accepted the deletion. A
        // refusal must leave no trace in the local store.
        EXPECT_EQ(localRow(clave, true).has_value(), !refused);
        ASSERT_FALSE(messages().isEmpty());
        // Reads the last message, as the outcome is reported at the end of the action.
        EXPECT_EQ(messages().last().text, refused ? ArticleActions::kDeleteFailed : ArticleActions::kDeleted);
        platform.clearFaults();
    }
}

// A tap on the page around the dialog closes it at once, and a "Guardar" or "Eliminar" already
// running still goes on to its end: the platform does the work and the list is reloaded.
TEST_F(ArticleDetailDialogTest, AnOutsideTapClosesWithoutStoppingTheAction) {
    // Target of the "Eliminar" case. The "Guardar" case registers an article read from the ERP
    // instead and needs nothing on the platform.
    platform.putArticulo(Json{{"clave", "DEL-3"}, {"nombre", "Borrar"}});
    Articulo rescued = article(false, false, true);
    rescued.clave = QStringLiteral("DEL-3");
    struct Case {
        const char *name;
        Articulo row;
        // The HTTP method whose answer is delayed: POST for registering, DELETE for removing.
        QByteArray method;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"Guardar", erpArticle(ErpFixture::kPlain), "POST",
         [this] { return platform.articulo(ErpFixture::kPlain).has_value(); }},
        {"Eliminar", rescued, "DELETE", [this] { return localRow(QStringLiteral("DEL-3"), true).has_value(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reloads = 0;
        // The platform's answer comes long after the click, even on a loaded machine.
        platform.failAlways(c.method, QStringLiteral("/Articulos"),
                            PlatformFault::delayed(std::chrono::milliseconds(5000)));
        std::unique_ptr<ArticleDetailDialog> owned = open(c.row);
        // The dialog deletes itself on close, so the owning pointer has to let go of it or it
        // would be destroyed twice. The QPointer turns null when the dialog is gone, which is what
        // the wait below looks for.
        QPointer<ArticleDetailDialog> dialog = owned.release();
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The click is sent to a real window, so the dialog must be on screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->pressHeaderButton();
        ASSERT_TRUE(dialog->model().busy());
        // A point 6 pixels from the host's top left corner lies on the page, outside the dialog.
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, QPoint(6, 6));
        // The limit of 2 seconds is shorter than the 5 second delay of the platform, so a dialog
        // that waited for the answer would fail here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull(); }, 2000)) << "closed and gone at once";
        EXPECT_EQ(reloads, 0) << "the platform has not answered yet";
        // The dialog no longer exists at this point, so the reload proves that the action does not
        // depend on it. The result is checked after the reload, when the work has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloads == 1; }, 30000));
        EXPECT_TRUE(c.done());
        platform.clearFaults();
    }
}

// A price push from the row menu marks the price entries busy while it runs, reloads the list on
// success and opens its result: the status card and the price rows.
TEST_F(ArticleDetailDialogTest, APushOpensItsResult) {
    // The push updates an article the platform already knows, under the key the ERP uses for it.
    platform.putArticulo(Json{{"clave", ErpFixture::kPlain.toStdString()}, {"nombre", "Café"}});
    // The ERP service becomes available some time after the context. The push starts once it is
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return context().erp().current() != nullptr; }, 30000));
    ArticleRowActions rowActions(context(), FlujoProvider::queryArticles, &host);
    // Records every change as a pair of price and stock. The expected list is exactly on and off
    // for the price, so a flag that touched the stock or was sent twice would show.
    QList<std::pair<bool, bool>> flags;
    QObject::connect(&rowActions, &ArticleRowActions::syncingChanged, [&flags](bool price, bool stock) {
        flags.append({price, stock});
    });
    Articulo row = article(false);
    row.clave = ErpFixture::kPlain;
    await(rowActions.push(row, TypeArticleSync::prices));
    EXPECT_EQ(flags, (QList<std::pair<bool, bool>>{{true, false}, {false, false}}));
    EXPECT_EQ(reloads, 1);
    // The dialog was opened by the push and is only looked up here. Its status card is there at
    // once, while the price section is read after settled().
    auto *dialog = qobject_cast<ArticleDetailDialog *>(rowActions.openDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Actualizar Precio del Artículo"));
    ASSERT_TRUE(dialog->model().status().has_value());
    EXPECT_EQ(dialog->model().status()->message, QStringLiteral("Sincronización de precios del artículo completada"));
    EXPECT_EQ(dialog->model().status()->type, SnackBarType::success);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->settled(); }, 30000));
    EXPECT_EQ(sectionTitles(*dialog), QStringList{"Lista de precios"});
    EXPECT_EQ(dialog->headerButton(), nullptr);
    dialog->close();
}

// An image push result draws one tile per image in its fill, and its legend beside the title:
// with texts, or in a window narrower than 500 as squares with the texts as tooltips.
TEST_F(ArticleDetailDialogTest, ImageResultTilesAndLegend) {
    // The marks are true, false and not set, which gives the neutral, success and error fills
    // expected at the end.
    Articulo result = article(false);
    Imagen present, fresh;
    present.sincronizada = true;
    present.urlImagen = QString();
    fresh.sincronizada = false;
    fresh.urlImagen = QString();
    result.imagenes = std::vector{present, fresh, Imagen{}};
    // One width on each side of the limit of 500, so both forms of the legend are drawn from the
    // same data.
    for (const int width : {1200, 420}) {
        SCOPED_TRACE(width);
        host.resize(width, 800);
        Model::Inputs inputs{
            article(false),
            false,
            false,
            false,
            true,
            ArticleDetailStatus{{}, QStringLiteral("No hay cambios en las imágenes"), SnackBarType::info, {}},
            result};
        // There is no ERP service here. The dialog still settles, and its tiles come from the push
        // result passed in.
        ArticleDetailDialog dialog(context(), nullptr, FlujoProvider::queryArticles, inputs, &host);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.settled(); }, 30000));
        QStringList tips;
        // Collects label texts and tooltips into one list. The same two texts are expected at
        // either width, so a wide legend that also had tooltips would fail, as would a narrow one
        // that lost them.
        for (StatusIndicator *mark : dialog.findChildren<StatusIndicator *>()) {
            EXPECT_EQ(mark->label() == nullptr, width < 500);
            if (mark->label())
                tips << mark->label()->text();
            for (QWidget *w : mark->findChildren<QWidget *>())
                if (!w->toolTip().isEmpty())
                    tips << w->toolTip();
        }
        EXPECT_EQ(tips, (QStringList{"Nuevo", "Eliminado"}));
        QList<QColor> fills;
        // The colour is read from the tile's "fill" property, so nothing depends on rendered
        // pixels. The list also fixes the order of the tiles.
        for (QFrame *tile : dialog.findChildren<QFrame *>(QStringLiteral("imageTile")))
            fills << tile->property("fill").value<QColor>();
        EXPECT_EQ(fills, (QList<QColor>{AppColors::canvasColor, AppColors::successColor, AppColors::errorColor}));
    }
}

// The row menu's details entries open the dialog in the row's mode.
TEST_F(ArticleDetailDialogTest, RowMenuOpensTheDetails) {
    ArticleRowActions rowActions(context(), FlujoProvider::queryArticles, &host);
    struct Case {
        Articulo row;
        ArticleRowAction action;
        QString title;
    };
    // The three rows cover a registered, a new and a deleted article, each with the menu action
    // that belongs to it.
    for (const Case &c :
         {Case{article(false), ArticleRowAction::details, "Detalle del Artículo"},
          Case{article(true), ArticleRowAction::registerArticle, "Registrar Artículo"},
          Case{article(false, false, true), ArticleRowAction::rescuedDetails, "Detalles Rescatados del Artículo"}}) {
        SCOPED_TRACE(c.title.toStdString());
        ASSERT_TRUE(rowActions.run(c.row, c.action));
        // Read directly after run(), so the menu action has to open the dialog before it returns
        // and not after the load.
        auto *dialog = qobject_cast<ArticleDetailDialog *>(rowActions.openDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->settled(); }, 30000));
        dialog->close();
    }
}

} // namespace
} // namespace corvane::test
