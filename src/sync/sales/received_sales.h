#pragma once

#include "records/venta.h"
#include "sync/sales/sales_window.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <vector>

namespace corvane {

class CorvaneApiService;

// The orders the platform received in the chunks of one window.
struct ReceivedSales {
    std::vector<Venta> ventas;
    bool chunkFailed = false;
    QString lastError; // the text of the last chunk that failed
};

// Asks the platform for the received orders of every chunk, in order, 500 ms apart. A chunk
// that fails is logged as a warning under the title and key and left out; the others are kept.
QCoro::Task<ReceivedSales> fetchReceivedSales(CorvaneApiService &api, std::vector<SalesChunk> chunks, QString title,
                                              QString key);

} // namespace corvane
