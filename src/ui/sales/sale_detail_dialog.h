#pragma once

#include "records/venta.h"

class QWidget;

namespace corvane {

class CustomDialog;

// The detail dialog of a sale, filled with its copy from the platform: general data, customer,
// amounts and, when it has any, its lines.
class SaleDetailDialog {
public:
    static inline const QString kTitle = QStringLiteral("Detalle de Venta");

    static QWidget *content(const Venta &venta);
    static CustomDialog *create(const Venta &venta, QWidget *parent);
    // A quantity in its shortest form with at least one decimal (2 is 2.0).
    static QString quantity(double value);
};

} // namespace corvane
