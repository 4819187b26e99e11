// The article table's model over 100,000 synthetic rows: loading the page into the model,
// and every role the view reads for one visible screen of 20 rows (display text, row fill,
// badge text and colour, suffix, package mark, row menu).
#include "ui/articles/article_table_model.h"

#include <QCoreApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

constexpr int rowCount = 100'000;

std::vector<Articulo> syntheticRows() {
    std::vector<Articulo> rows;
    rows.reserve(rowCount);
    const QDateTime when(QDate(2026, 1, 2), QTime(10, 30));
    for (int i = 0; i < rowCount; ++i) {
        Articulo a;
        a.clave = QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0'));
        a.sku = QStringLiteral("SKU-%1").arg(i);
        a.nombre = QStringLiteral("Artículo de prueba número %1").arg(i);
        a.precioBase = 100.0 + i % 97;
        a.precioAnterior = i % 3 == 0 ? std::nullopt : std::optional<double>(100.0 + i % 89);
        a.existencias = i % 50 - 5;
        a.existenciasAnterior = i % 7;
        a.esNuevo = i % 3 == 0;
        a.eliminado = i % 11 == 0;
        a.esPaquete = i % 13 == 0 ? QStringLiteral("S") : QStringLiteral("N");
        a.fechaActualizacion = i % 5 == 0 ? std::nullopt : std::optional<QDateTime>(when);
        rows.push_back(std::move(a));
    }
    return rows;
}

const std::vector<Articulo> &rows() {
    static const std::vector<Articulo> all = syntheticRows();
    return all;
}

void BM_SetArticles(benchmark::State &state) {
    ArticleTableModel model;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Articulo> page = rows(); // the list provider hands its list over
        state.ResumeTiming();
        model.setArticles(std::move(page), ArticleTableMode::partialList);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SetArticles)->Unit(benchmark::kMillisecond);

// One visible screen of 20 rows somewhere in the middle of the 100,000.
void BM_VisiblePageData(benchmark::State &state) {
    ArticleTableModel model;
    model.setArticles(rows(), ArticleTableMode::partialList);
    const int first = rowCount / 2;
    const int roles[] = {Qt::DisplayRole,
                         Qt::BackgroundRole,
                         ArticleTableModel::BadgeTextRole,
                         ArticleTableModel::BadgeColorRole,
                         ArticleTableModel::SuffixRole,
                         ArticleTableModel::IsPackageRole,
                         ArticleTableModel::MenuTextsRole};
    for (auto _ : state) {
        for (int r = first; r < first + 20; ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                for (int role : roles)
                    benchmark::DoNotOptimize(model.data(model.index(r, c), role));
    }
}
BENCHMARK(BM_VisiblePageData)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
