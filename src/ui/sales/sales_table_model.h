#pragma once

#include "state/sales_page_state.h"

#include <QAbstractTableModel>

#include <vector>

namespace corvane {

// The sales of the page on screen, one row per sale, in fixed columns. The badge columns give
// their state colour under BadgeColorRole (the view draws them as badges); the date column gives
// its second line (the registration time) under SecondLineRole.
class SalesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { acciones, folio, tipo, noOrden, registrado, folioErp, fecha, importe, estatus, columnTotal };
    static constexpr int BadgeColorRole = Qt::UserRole + 1;
    static constexpr int SecondLineRole = Qt::UserRole + 2;
    static inline const QString kHeldBadge = QStringLiteral("RETENIDA");

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<SaleRow> rows);
    const SaleRow &row(int index) const { return m_rows.at(std::size_t(index)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static bool isBadge(int column);
    // The share of a medium column: small ones are 0.67.
    static double widthFactor(int column);

private:
    std::vector<SaleRow> m_rows;
};

} // namespace corvane
