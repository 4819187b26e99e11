/*
 * Decides what the article dialog shows, without creating a widget: title, icon, button, body
 * state and the list of sections. The inputs hold the row, the mode flags and an optional push
 * result, and the loaded detail or error arrives later through setDetail() or setError(). body()
 * tells which of these states applies, and sections() then combines the row, the detail and the
 * result into plain data. A rescued article needs no load and is drawn from its row alone. Missing
 * values become a dash, a zero or a default, so a sparse answer still gives complete lines.
 */
#include "ui/articles/article_detail_model.h"

#include "core/settings/utils.h"
#include "ui/articles/change_badge.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

namespace corvane {

namespace {

const QString kDash = QStringLiteral("-");

// Only a missing text becomes a dash; one that is present but empty stays empty.
QString orDash(const std::optional<QString> &text) {
    return text ? *text : kDash;
}

// A missing quantity reads as 0, so it can't be told apart from a true zero on the screen.
QString units(std::optional<double> value) {
    return ChangeBadge::plainNumber(value.value_or(0.0)) + ArticleDetailModel::kUnits;
}

ArticleDetailRow line(const QString &label, const QString &value, bool dividerBefore = false) {
    return {label, value, {}, {}, dividerBefore};
}

// The badge of a change from `previous` to `current`, the sign and the plain difference apart
// by `gap`.
ArticleDetailRow withBadge(ArticleDetailRow r, std::optional<double> previous, std::optional<double> current,
                           const QString &gap) {
    // The sign chooses the badge's colour as well as its first character, so the two cannot
    // disagree.
    const QString sign = ChangeBadge::sign(previous, current);
    r.badge = ChangeBadge::cut(sign + gap + ChangeBadge::plainNumber(ChangeBadge::difference(previous, current)));
    r.badgeColor = ColorsHelpers::getConceptColor(sign).main();
    return r;
}

ArticleDetailSection rowsSection(const QString &title, std::vector<ArticleDetailRow> rows = {}) {
    ArticleDetailSection s;
    s.title = title;
    s.rows = std::move(rows);
    return s;
}

// Looks at the first entry only. No list, an empty list, a missing key and an empty key all lead
// to the default warehouse.
QString warehouse(const std::optional<std::vector<ExistenciaPublicacion>> &entries) {
    if (!entries || entries->empty())
        return ArticleDetailModel::kDefaultWarehouse;
    const std::optional<QString> &key = entries->front().claveAlmacen;
    return key && !key->isEmpty() ? *key : ArticleDetailModel::kDefaultWarehouse;
}

} // namespace

// The package mark is read from m_in because `inputs` has been moved from by then, which relies on
// m_in being declared before m_package. Anything other than "S", an unset mark included, counts as
// a plain article.
ArticleDetailModel::ArticleDetailModel(Inputs inputs)
    : m_in(std::move(inputs))
    , m_package(m_in.row.esPaquete == QLatin1String("S")) {}

QString ArticleDetailModel::word() const {
    return m_package ? QStringLiteral("Paquete") : QStringLiteral("Artículo");
}

// Each condition overwrites the one before, so the order is the precedence. A package with both
// the price and the stock flag reads "Actualizar Stock del Paquete", and a deleted row wins over
// every other mode.
QString ArticleDetailModel::title() const {
    QString title = m_in.row.esNuevo ? QStringLiteral("Registrar Artículo") : QStringLiteral("Detalle del Artículo");
    if (m_in.syncPrice)
        title = QStringLiteral("Actualizar Precio del ") + word();
    if (m_in.syncStock)
        title = QStringLiteral("Actualizar Stock del ") + word();
    if (m_in.syncImages)
        title = QStringLiteral("Actualizar Imágenes del ") + word();
    if (m_in.assign)
        title = QStringLiteral("Detalle del ") + word() + QStringLiteral(" - Asignar a Sync Parcial");
    if (m_in.row.eliminado)
        title = QStringLiteral("Detalles Rescatados del Artículo");
    return title;
}

// Follows the precedence of title(), except that the assign mode has no icon of its own and keeps
// the one chosen before it.
OutlineIcon ArticleDetailModel::icon() const {
    OutlineIcon icon = m_in.row.esNuevo ? (m_package ? OutlineIcon::cart : OutlineIcon::add)
                                        : (m_package ? OutlineIcon::store : OutlineIcon::tag);
    if (m_in.syncPrice)
        icon = OutlineIcon::sync;
    if (m_in.syncStock)
        icon = OutlineIcon::database;
    if (m_in.syncImages)
        icon = OutlineIcon::image;
    if (m_in.row.eliminado)
        icon = OutlineIcon::trash;
    return icon;
}

QString ArticleDetailModel::keyLine() const {
    return QStringLiteral("Clave: ") + orDash(m_in.row.clave);
}

// Rescued comes first, so a row that is also marked new offers removal and not registration. In
// assign mode a new article gets no button.
ArticleDetailModel::Button ArticleDetailModel::button() const {
    if (rescued())
        return Button::remove;
    if (m_in.row.esNuevo && !m_in.assign)
        return Button::save;
    return Button::none;
}

// An empty detail also counts as loaded: the sections then appear with dashes instead of an
// endless loading state.
void ArticleDetailModel::setDetail(std::optional<Articulo> detail) {
    m_loaded = true;
    m_error.clear();
    // The first detail that has a value is kept, and later loads replace only the one on display.
    // The copy must come before the move below, which empties `detail`.
    if (detail && !m_kept)
        m_kept = detail;
    m_detail = std::move(detail);
}

// Clears the loaded mark, so an error after an earlier success replaces the sections. The details
// already stored are left as they are.
void ArticleDetailModel::setError(QString error) {
    m_loaded = false;
    m_error = std::move(error);
}

ArticleDetailModel::Body ArticleDetailModel::body() const {
    if (rescued() || m_loaded)
        return Body::sections;
    // The test is for a null text, not an empty one: an empty but non-null error still shows the
    // error body. The clear() in setDetail() makes the text null again.
    return m_error.isNull() ? Body::loading : Body::error;
}

std::optional<ArticleDetailStatus> ArticleDetailModel::status() const {
    if (!m_in.status || rescued())
        return std::nullopt;
    // Works on a copy, so the input keeps its own title and detail. The message and the type pass
    // through unchanged.
    ArticleDetailStatus s = *m_in.status;
    s.title = QStringLiteral("Estado de Sincronización");
    s.detail = QStringLiteral("Clave: ") + m_in.row.clave.value_or(QString());
    return s;
}

// Prints the time as the value holds it, without converting the zone, down to milliseconds: 9:07
// in the morning ends in "09:07:00.000".
QString ArticleDetailModel::rescuedDate(const std::optional<QDateTime> &date) {
    if (!date || !date->isValid())
        return kDash;
    return date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString ArticleDetailModel::percent(const std::optional<double> &rate) {
    return (rate ? QString::number(*rate, 'f', 4) : QStringLiteral("0.00")) + QStringLiteral(" %");
}

// Outside an evaluation the tile keeps the canvas fill and its default opacity. In one, the
// `sincronizada` mark decides: true gives the canvas fill at 1.0, false the success fill at 0.6,
// and a missing mark the error fill at 0.6. A missing address makes a placeholder, but an empty
// one does not.
ArticleImageTile ArticleDetailModel::tile(const Imagen *imagen, int gap, bool toEvaluation) {
    ArticleImageTile t;
    t.gap = gap;
    t.placeholder = !imagen || !imagen->urlImagen;
    t.url = imagen ? imagen->urlImagen.value_or(QString()) : QString();
    const std::optional<bool> mark = imagen ? imagen->sincronizada : std::nullopt;
    t.fill = AppColors::canvasColor;
    if (toEvaluation) {
        if (!imagen || !mark)
            t.fill = AppColors::errorColor;
        else if (!*mark)
            t.fill = AppColors::successColor;
        t.opacity = mark == true ? 1.0 : 0.6;
    }
    return t;
}

// Reads the row only, because no detail is loaded in this mode. The deletion date shown is the
// row's last update.
std::vector<ArticleDetailSection> ArticleDetailModel::rescuedSections() const {
    const Articulo &a = m_in.row;
    return {rowsSection(QStringLiteral("Detalles generales"),
                        {line(QStringLiteral("Nombre"), orDash(a.nombre)),
                         line(QStringLiteral("Clave"), orDash(a.clave)), line(QStringLiteral("SKU"), orDash(a.sku)),
                         line(QStringLiteral("Descripción"), orDash(a.descripcion)),
                         line(QStringLiteral("Fecha creación"), rescuedDate(a.fechaRegistro)),
                         line(QStringLiteral("Fecha eliminación"), rescuedDate(a.fechaActualizacion))})};
}

ArticleDetailSection ArticleDetailModel::general() const {
    const Articulo &a = m_in.row;
    ArticleDetailSection s =
        rowsSection(QStringLiteral("Información General"),
                    {line(QStringLiteral("Clave"), orDash(a.clave)), line(QStringLiteral("SKU"), orDash(a.sku)),
                     line(QStringLiteral("Nombre"), orDash(a.nombre))});
    // The description comes from the loaded detail, not from the row. The flag only asks for the
    // catalog rows, which the dialog adds below these lines.
    if (a.esNuevo) {
        s.rows.push_back(line(QStringLiteral("Descripción"), m_detail ? orDash(m_detail->descripcion) : kDash));
        s.catalogs = true;
    }
    return s;
}

// Joins two sources: the list key from the first price entry of the detail, and the prices from
// the push result. Without a result a blank article stands in, so the lines are still there.
ArticleDetailSection ArticleDetailModel::priceResult() const {
    QString clave = kDash;
    if (m_detail && m_detail->preciosPublicacion && !m_detail->preciosPublicacion->empty() &&
        m_detail->preciosPublicacion->front().claveListaPrecio)
        clave = *m_detail->preciosPublicacion->front().claveListaPrecio;
    const Articulo r = m_in.result.value_or(Articulo{});
    return rowsSection(QStringLiteral("Lista de precios"),
                       {line(QStringLiteral("Clave"), clave),
                        line(QStringLiteral("Precio Actual"), Utils::formatterNumber(r.precioActual)),
                        withBadge(line(QStringLiteral("Precio Anterior."), Utils::formatterNumber(r.precioAnterior)),
                                  r.precioAnterior, r.precioActual, QStringLiteral("  "))});
}

// Here the warehouse comes from the row's own stock entries, not from the detail. A missing result
// shows both quantities as 0.
ArticleDetailSection ArticleDetailModel::stockResult() const {
    const Articulo r = m_in.result.value_or(Articulo{});
    return rowsSection(QStringLiteral("Lista de existencias"),
                       {line(QStringLiteral("Clave Almacén"), warehouse(m_in.row.existenciaPublicaciones)),
                        line(QStringLiteral("Existencias Actual"), units(r.existenciasActual)),
                        withBadge(line(QStringLiteral("Existencias Anterior"), units(r.existenciasAnterior)),
                                  r.existenciasAnterior, r.existenciasActual, QStringLiteral(" "))});
}

ArticleDetailSection ArticleDetailModel::imagesResult() const {
    ArticleDetailSection s;
    s.kind = ArticleDetailSection::Kind::images;
    s.title = QStringLiteral("Imagenes");
    s.legend = true;
    const std::vector<Imagen> images =
        m_in.result && m_in.result->imagenes ? *m_in.result->imagenes : std::vector<Imagen>{};
    // Each tile but the last has a gap of 10 on its right, so three images get 10, 10 and 0.
    // Comparing `i + 1` with the size avoids subtracting from an unsigned zero.
    for (std::size_t i = 0; i < images.size(); ++i)
        s.images.push_back(tile(&images[i], i + 1 < images.size() ? 10 : 0, true));
    return s;
}

// The order of the calls is the order on the screen. The sync flags are tested one by one, so
// several results can follow each other, and the package contents close the list in both cases.
std::vector<ArticleDetailSection> ArticleDetailModel::sections() const {
    if (rescued())
        return rescuedSections();
    std::vector<ArticleDetailSection> out;
    const Articulo &a = m_in.row;
    const Articulo detail = m_detail.value_or(Articulo{});
    if (!withPushResult()) {
        out.push_back(general());
        if (a.esNuevo) {
            ArticleDetailSection tags;
            tags.kind = ArticleDetailSection::Kind::tags;
            tags.title = QStringLiteral("Etiquetas");
            for (const Etiqueta &e : detail.etiquetas.value_or(std::vector<Etiqueta>{}))
                tags.tags.append(e.nombre.value_or(QString()));
            // A tag without a name still adds an empty entry, so this text appears only when the
            // detail has no tags at all.
            if (tags.tags.isEmpty())
                tags.emptyText = kNoTags;
            out.push_back(tags);
        } else {
            out.push_back(rowsSection(QStringLiteral("Datos base"),
                                      {line(QStringLiteral("Precio Base"), Utils::formatterNumber(a.precioBase)),
                                       line(QStringLiteral("Existencias en total"), units(a.existencias))}));
        }
        // An article without images gets no section for them, whereas the tax section below is
        // added for a new article even when it has no rows.
        if (a.esNuevo && detail.imagenes && !detail.imagenes->empty()) {
            ArticleDetailSection images;
            images.kind = ArticleDetailSection::Kind::images;
            images.title = QStringLiteral("Imagenes");
            const std::vector<Imagen> &list = *detail.imagenes;
            for (std::size_t i = 0; i < list.size(); ++i)
                images.images.push_back(tile(&list[i], i + 1 < list.size() ? 10 : 0, false));
            out.push_back(images);
        }
        if (a.esNuevo) {
            ArticleDetailSection taxes = rowsSection(QStringLiteral("Impuestos"));
            bool first = true;
            for (const ImpuestoArticulo &t : detail.impuestosArticulos.value_or(std::vector<ImpuestoArticulo>{})) {
                // The divider stands before each tax but the first. Two taxes give eight rows,
                // with one divider above the fifth.
                taxes.rows.push_back(line(QStringLiteral("Clave"), orDash(t.clave), !first));
                taxes.rows.push_back(line(QStringLiteral("Nombre"), orDash(t.nombreImpuesto)));
                taxes.rows.push_back(line(QStringLiteral("Porcentaje"), percent(t.porcentaje)));
                taxes.rows.push_back(line(QStringLiteral("Tipo de Factor"), orDash(t.tipoFactor)));
                first = false;
            }
            out.push_back(taxes);
        }
        // Prices and stock come from the row, so they don't depend on what the detail returned. An
        // absent or empty list adds no section.
        if (a.preciosPublicacion && !a.preciosPublicacion->empty()) {
            ArticleDetailSection prices = rowsSection(QStringLiteral("Lista de precios"));
            for (const PrecioPublicacion &p : *a.preciosPublicacion) {
                prices.rows.push_back(line(QStringLiteral("Clave"), orDash(p.claveListaPrecio)));
                prices.rows.push_back(line(QStringLiteral("Precio "), Utils::formatterNumber(p.precio)));
            }
            out.push_back(prices);
        }
        if (a.existenciaPublicaciones && !a.existenciaPublicaciones->empty()) {
            ArticleDetailSection stock = rowsSection(QStringLiteral("Lista de existencias"));
            for (const ExistenciaPublicacion &e : *a.existenciaPublicaciones) {
                // The same fallback as in warehouse(), but applied to each entry instead of the
                // first alone.
                const bool named = e.claveAlmacen && !e.claveAlmacen->isEmpty();
                stock.rows.push_back(
                    line(QStringLiteral("Clave Almacén"), named ? *e.claveAlmacen : kDefaultWarehouse));
                stock.rows.push_back(line(QStringLiteral("Existencias"), units(e.existencia)));
            }
            out.push_back(stock);
        }
    }
    if (m_in.syncPrice)
        out.push_back(priceResult());
    if (m_in.syncStock)
        out.push_back(stockResult());
    if (m_in.syncImages)
        out.push_back(imagesResult());
    if (m_package) {
        ArticleDetailSection items = rowsSection(QStringLiteral("Articulos del Paquete"));
        bool first = true;
        // The items exist only in the loaded detail. Without one the section still appears, with
        // its title and no rows.
        for (const Articulo &c : detail.articulosPaquete.value_or(std::vector<Articulo>{})) {
            items.rows.push_back(line(QStringLiteral("Nombre"), orDash(c.nombre), !first));
            items.rows.push_back(line(QStringLiteral("Clave"), orDash(c.clave)));
            items.rows.push_back(line(QStringLiteral("SKU"), orDash(c.sku)));
            items.rows.push_back(line(QStringLiteral("Descripción"), orDash(c.descripcion)));
            items.rows.push_back(line(QStringLiteral("Cantidad"), units(c.cantidadPaquete)));
            first = false;
        }
        out.push_back(items);
    }
    return out;
}

} // namespace corvane
