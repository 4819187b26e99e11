/*
 * Collects the platform's received orders for a list of date ranges, one request at a time, into a
 * single list in chunk order. A failed chunk does not stop the others; the caller learns of it
 * from chunkFailed and lastError, next to the sales that did arrive. The api is held by reference,
 * so it must stay alive until the task ends.
 */
#include "sync/sales/received_sales.h"

#include "core/log/app_logger.h"
#include "core/preferences/preferences.h"
#include "platform/corvane_api_service.h"
#include "sync/sales/sales_failure.h"
#include "sync/sales/sales_pause.h"

#include <exception>
#include <optional>

namespace corvane {

using namespace std::chrono_literals;

QCoro::Task<ReceivedSales> fetchReceivedSales(CorvaneApiService &api, std::vector<SalesChunk> chunks, QString title,
                                              QString key) {
    ReceivedSales received;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const int k = int(i) + 1;
        std::exception_ptr chunkFailure;
        std::optional<std::vector<Venta>> list;
        try {
            list = co_await api.getOrdenesRecibidas(chunks[i].start, chunks[i].end, Preferences::sucursalId());
        } catch (...) {
            chunkFailure = std::current_exception();
        }
        if (chunkFailure) {
            // Overwritten by each failure: if chunks 1 and 3 fail, only the error of chunk 3
            // remains here, while both are logged.
            received.lastError = salesFailureText(chunkFailure);
            received.chunkFailed = true;
            logWarning(QStringLiteral("⚠️ Error al obtener ventas (chunk %1): ").arg(k) + received.lastError, title,
                       key);
            continue;
        }
        if (list && !list->empty()) {
            logInfo(QStringLiteral("  ✓ %1 ventas obtenidas (chunk %2/%3)").arg(list->size()).arg(k).arg(chunks.size()),
                    title, key);
            for (Venta &v : *list)
                received.ventas.push_back(std::move(v));
        }
        // No wait follows the last chunk: three successful chunks give two pauses.
        if (i + 1 < chunks.size())
            co_await SalesPause::wait(500ms);
    }
    co_return received;
}

} // namespace corvane
