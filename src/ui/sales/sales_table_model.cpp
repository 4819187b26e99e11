/*
 * Turns a list of sales into table cells. setRows() replaces the whole list, and data() then
 * answers from it per role: text, badge colour, second line, foreground, alignment and tool tip.
 * Columns are known by their position in the Column enum, which the header names, the width
 * factors and the role branches all depend on.
 */
#include "ui/sales/sales_table_model.h"

#include "core/async/clock.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/colors_helpers.h"

#include <QColor>

namespace corvane {

namespace {

const QStringList &headers() {
    // Indexed by section, so the order has to follow the Column enum, one name for each column
    // before columnTotal.
    static const QStringList names{
        QStringLiteral("Acciones"),  QStringLiteral("Folio"),      QStringLiteral("Tipo"),
        QStringLiteral("No. Orden"), QStringLiteral("Registrado"), QStringLiteral("Folio ERP"),
        QStringLiteral("Fecha"),     QStringLiteral("Importe"),    QStringLiteral("Estatus")};
    return names;
}

} // namespace

void SalesTableModel::setRows(std::vector<SaleRow> rows) {
    // The swap has to sit between the two reset calls so that views drop their indexes into the
    // old rows. A row number kept from before may afterwards mean another sale.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int SalesTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SalesTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

// Names the same columns that answer BadgeColorRole in data(); the two lists are separate and have
// to change together.
bool SalesTableModel::isBadge(int column) {
    return column == tipo || column == registrado || column == estatus;
}

double SalesTableModel::widthFactor(int column) {
    switch (column) {
    case acciones:
    case folio:
    case tipo:
    case registrado:
        return 0.67;
    default:
        return 1.0;
    }
}

QVariant SalesTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SaleRow &r = row(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case acciones:
            return QStringLiteral("⋮");
        case folio:
            return r.folio.value_or(QStringLiteral("-"));
        case tipo:
            // The local store keeps no document type.
            return QStringLiteral("Venta");
        case noOrden:
            return r.noOrden;
        case registrado:
            // A hold outranks registration, in the text here and in the badge colour below: a held
            // sale shows the held badge even if it is registered.
            return r.held ? kHeldBadge : (r.isRegistered() ? QStringLiteral("SI") : QStringLiteral("NO"));
        case folioErp:
            return r.folioErp.value_or(QStringLiteral("-"));
        case fecha:
            return r.fechaOrden.value_or(Clock::nowLocal()).toString(QStringLiteral("dd/MM/yyyy"));
        case importe:
            return SalesPageState::currency(r.importeTotal);
        case estatus:
            return SalesPageState::statusText(r.estatus);
        default:
            return {};
        }
    }
    if (role == SecondLineRole && column == fecha)
        return r.fechaRegistro.value_or(Clock::nowLocal()).toString(QStringLiteral("HH:mm"));
    if (role == BadgeColorRole) {
        switch (column) {
        case tipo:
            return AppColors::successColor;
        case registrado:
            return r.held ? AppColors::alertColor
                          : (r.isRegistered() ? AppColors::successColor : AppColors::errorColor);
        case estatus:
            return ColorsHelpers::getConceptColor(r.estatus.value_or(QString())).main();
        default:
            return {};
        }
    }
    // An ERP folio that is absent or empty gets the pale colour, so the "-" placeholder looks
    // different from a real folio.
    if (role == Qt::ForegroundRole && column == folioErp)
        return r.folioErp && !r.folioErp->isEmpty() ? AppColors::textColor : AppColors::grisPalido;
    if (role == Qt::TextAlignmentRole)
        return int((column == importe ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && column == registrado && r.held)
        return QStringLiteral("Retenida desde ") + r.held->since.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return {};
}

QVariant SalesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnTotal)
        return headers().at(section);
    return {};
}

} // namespace corvane
