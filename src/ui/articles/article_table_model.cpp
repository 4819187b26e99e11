/*
 * Turns a list of articles into table cells, colours, badges and row menus. Loading stores the
 * articles and builds a separate list of the visible ones, and the row count comes from that list.
 * data() then answers each role from the article of the row, with custom roles for the badge, the
 * unit and the menu. The mode decides whether the actions column holds a check box or a menu. The
 * ticked claves, the running-push flags and the page background are set on their own and outlast a
 * reload.
 */
#include "ui/articles/article_table_model.h"

#include "core/helpers/date_helpers.h"
#include "core/settings/utils.h"
#include "ui/articles/change_badge.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

#include <QDateTime>

namespace corvane {

namespace {

// Only an absent text is replaced; one that is present but empty is shown empty.
QString orMissing(const std::optional<QString> &text) {
    return text ? *text : ArticleTableModel::kMissing;
}

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(opacity);
    return color;
}

} // namespace

ArticleTableModel::ArticleTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_pageBackground(AppColors::scaffoldLight) {}

// `syncParcial` alone does not decide: with it, the partial-sync flow gives the partial list and
// the general flow gives the picker. Without it, both give the plain list.
ArticleTableMode ArticleTableModel::modeOf(FlujoProvider flow, bool syncParcial) {
    if (flow == FlujoProvider::querySyncParcialArticles && syncParcial)
        return ArticleTableMode::partialList;
    if (flow == FlujoProvider::queryArticles && syncParcial)
        return ArticleTableMode::picker;
    return ArticleTableMode::list;
}

// The articles and the visible rows have to change together inside the reset, or a view could use
// a row number that no longer fits.
void ArticleTableModel::setArticles(std::vector<Articulo> articles, ArticleTableMode mode) {
    beginResetModel();
    m_articles = std::move(articles);
    m_mode = mode;
    m_rows.clear();
    m_rows.reserve(m_articles.size());
    // Holds positions in m_articles. In the picker, articles marked "S" are left out: of three
    // articles with the middle one marked, the result is 0 and 2, so row 1 shows the third
    // article. Other modes keep them all.
    for (int i = 0; i < static_cast<int>(m_articles.size()); ++i)
        if (m_mode != ArticleTableMode::picker || m_articles[i].syncParcial != QStringLiteral("S"))
            m_rows.push_back(i);
    endResetModel();
}

// Unchanged flags end here, so an images push, which touches neither, causes no repaint.
void ArticleTableModel::setSyncing(bool price, bool stock) {
    if (price == m_syncingPrice && stock == m_syncingStock)
        return;
    m_syncingPrice = price;
    m_syncingStock = stock;
    // With no rows the last index would be row -1, which is not a valid cell to report.
    if (!m_rows.empty())
        emit dataChanged(index(0, actions), index(rowCount() - 1, actions), {MenuTextsRole});
}

// Replaces the whole set. It may hold claves of articles that are not among the present rows;
// these simply tick nothing.
void ArticleTableModel::setSelectedClaves(QSet<QString> claves) {
    m_selected = std::move(claves);
    if (!m_rows.empty())
        emit dataChanged(index(0, actions), index(rowCount() - 1, actions), {Qt::CheckStateRole});
}

// The fill belongs to whole rows, so the signal covers all columns. New and deleted articles keep
// their own colours.
void ArticleTableModel::setPageBackground(const QColor &color) {
    m_pageBackground = color;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1), {Qt::BackgroundRole});
}

// A valid parent is a cell, and cells of a flat table have no children, so it must get 0.
int ArticleTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ArticleTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

Qt::ItemFlags ArticleTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled; // no selection, no sorting
    // Only the picker's actions column can be ticked; in other modes that column carries the menu.
    if (index.column() == actions && m_mode == ArticleTableMode::picker)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ArticleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case actions:
        return QString();
    case sku:
        return QStringLiteral("SKU");
    case nombre:
        return QStringLiteral("Nombre");
    case precio:
        return QStringLiteral("Precio Base");
    case existencias:
        return QStringLiteral("Existencias");
    case clave:
        return QStringLiteral("Clave");
    case fecha:
        return QStringLiteral("Fecha Ult. Sinc.");
    default:
        return {};
    }
}

// A new article gets no value, so its price cell has no main text and the badge carries the
// formatted difference. A known article shows its base price as the value and the difference as a
// plain number in the badge.
ArticleTableModel::CellTexts ArticleTableModel::priceTexts(const Articulo &a) {
    CellTexts t;
    t.sign = ChangeBadge::sign(a.precioAnterior, a.precioBase);
    const double diff = ChangeBadge::difference(a.precioAnterior, a.precioBase);
    if (a.esNuevo) {
        t.badge = ChangeBadge::cut(t.sign + QStringLiteral("  ") + Utils::formatterNumber(diff));
    } else {
        t.value = Utils::formatterNumber(a.precioBase);
        t.badge = ChangeBadge::cut(t.sign + QStringLiteral("  ") + ChangeBadge::plainNumber(diff));
    }
    return t;
}

// The unit goes where the last number stands: after the badge for a new article, as the suffix,
// and otherwise at the end of the value. Only one of value and suffix is filled.
ArticleTableModel::CellTexts ArticleTableModel::stockTexts(const Articulo &a) {
    CellTexts t;
    t.sign = ChangeBadge::sign(a.existenciasAnterior, a.existencias);
    const double diff = ChangeBadge::difference(a.existenciasAnterior, a.existencias);
    t.badge = ChangeBadge::cut(t.sign + QStringLiteral("  ") + ChangeBadge::plainNumber(diff));
    if (a.esNuevo)
        t.suffix = kUnits;
    else
        t.value = ChangeBadge::plainNumber(a.existencias) + kUnits;
    return t;
}

// Gives the main text only. Badge and suffix have their own roles, and the actions column has no
// text.
QString ArticleTableModel::displayText(const Articulo &a, int column) const {
    switch (column) {
    case sku:
        return orMissing(a.sku);
    case nombre:
        return orMissing(a.nombre);
    case precio:
        return priceTexts(a).value;
    case existencias:
        return stockTexts(a).value;
    case clave:
        return orMissing(a.clave);
    case fecha:
        return DateHelpers::getStringDate(a.fechaActualizacion.value_or(QDateTime::currentDateTime()));
    default:
        return QString();
    }
}

// Deleted is tested before new, so an article with both marks gets the deleted colour.
// menuActions() ranks them the same way.
QColor ArticleTableModel::rowFill(const Articulo &a) const {
    if (a.eliminado)
        return withOpacity(AppColors::errorColor, 0.25);
    if (a.esNuevo)
        return withOpacity(AppColors::buttonPrimary, 0.25);
    return withOpacity(m_pageBackground, 0.85);
}

// The order of adding is the order in the menu. A known article in the partial list gets details,
// price, images, stock, discard and log; a deleted one gets rescued details, delete and log; a new
// one in the plain list gets register and log.
std::vector<ArticleRowAction> ArticleTableModel::menuActions(const Articulo &a) const {
    std::vector<ArticleRowAction> out;
    if (a.eliminado)
        out.push_back(ArticleRowAction::rescuedDetails);
    else if (a.esNuevo)
        out.push_back(ArticleRowAction::registerArticle);
    else
        out.push_back(ArticleRowAction::details);
    if (!a.esNuevo && !a.eliminado) {
        out.push_back(ArticleRowAction::syncPrice);
        out.push_back(ArticleRowAction::syncImages);
        out.push_back(ArticleRowAction::syncStock);
    }
    if (m_mode == ArticleTableMode::partialList && !a.eliminado)
        out.push_back(ArticleRowAction::discard);
    if (a.eliminado)
        out.push_back(ArticleRowAction::deleteFromPlatform);
    out.push_back(ArticleRowAction::log);
    return out;
}

// The running-push flags belong to the whole model, so during one price push the price entry of
// each row reads as running.
QString ArticleTableModel::menuText(ArticleRowAction action) const {
    switch (action) {
    case ArticleRowAction::rescuedDetails:
        return QStringLiteral("Ver detalles rescatados");
    case ArticleRowAction::registerArticle:
        return QStringLiteral("Registrar Artículo");
    case ArticleRowAction::details:
        return QStringLiteral("Ver detalles");
    case ArticleRowAction::syncPrice:
        return m_syncingPrice ? QStringLiteral("Sincronizando Precio...") : QStringLiteral("Actualizar Precio");
    case ArticleRowAction::syncImages:
        return QStringLiteral("Actualizar Imagenes");
    case ArticleRowAction::syncStock:
        return m_syncingStock ? QStringLiteral("Sincronizando Stock...") : QStringLiteral("Actualizar Stock");
    case ArticleRowAction::discard:
        return QStringLiteral("Descartar de Sync Parcial");
    case ArticleRowAction::deleteFromPlatform:
        return QStringLiteral("Eliminar Artículo de Corvane");
    case ArticleRowAction::log:
        return QStringLiteral("Log de Sincronización");
    }
    return QString();
}

QVariant ArticleTableModel::data(const QModelIndex &index, int role) const {
    // Bounds are tested before the article is fetched, since the row number is used to look it up.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount_)
        return {};
    const Articulo &a = articleAt(index.row());
    const int column = index.column();
    // These roles are settled here for every column; what is left depends on the column and is
    // handled below.
    switch (role) {
    case Qt::DisplayRole:
        return displayText(a, column);
    case Qt::BackgroundRole:
        return rowFill(a);
    case Qt::ToolTipRole:
        if (column == sku && a.esPaquete == QStringLiteral("S"))
            return kPackageTooltip;
        return {};
    case IsPackageRole:
        return column == sku && a.esPaquete == QStringLiteral("S");
    case ClaveRole:
        return a.clave.value_or(QString());
    case Qt::CheckStateRole:
        // A view draws a check box wherever this role has a value, so other cells must return an
        // empty variant.
        if (column == actions && m_mode == ArticleTableMode::picker)
            return m_selected.contains(a.clave.value_or(QString())) ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        break;
    }
    if (column == precio || column == existencias) {
        // Views ask for many roles, such as fonts and alignment; turning those away first avoids
        // formatting the numbers for nothing.
        if (role != BadgeTextRole && role != BadgeColorRole && role != SuffixRole)
            return {};
        const CellTexts t = column == precio ? priceTexts(a) : stockTexts(a);
        if (role == BadgeTextRole)
            return t.badge;
        // The sign picks the colour, so the badge's text and colour come from the same comparison.
        if (role == BadgeColorRole)
            return ColorsHelpers::getConceptColor(t.sign).main();
        return t.suffix;
    }
    if (column == actions && m_mode != ArticleTableMode::picker) {
        // Texts and actions come from the same function in the same order, so the entry at
        // position 2 in one matches position 2 in the other.
        const std::vector<ArticleRowAction> menu = menuActions(a);
        if (role == MenuTextsRole) {
            QStringList texts;
            for (ArticleRowAction action : menu)
                texts.append(menuText(action));
            return texts;
        }
        if (role == MenuActionsRole) {
            QVariantList values;
            // The actions travel as plain integers, so a reader has to cast them back to
            // ArticleRowAction.
            for (ArticleRowAction action : menu)
                values.append(static_cast<int>(action));
            return values;
        }
    }
    return {};
}

} // namespace corvane
