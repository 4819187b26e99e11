#pragma once

#include "erp/models/agent.h"
#include "erp/sale/datos_extra_venta.h"
#include "erp/sale/sale.h"

#include <QString>

#include <optional>

namespace corvane {

// What the converter loads once for the sale documents and keeps for its life: the unit and
// tax lists (tried again by the next conversion while not loaded), the agent (tried again
// while none is held), the employee (held even when the user read failed) and the cash
// register of the documents (a generated one serves every later document).
struct SaleConversionState {
    std::optional<DatosExtraVenta> datosExtra{};
    std::optional<Agent> agent{};
    std::optional<Employee> employee{};
    std::optional<QString> cashRegisterUuid{};
};

} // namespace corvane
