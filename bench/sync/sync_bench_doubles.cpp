// The loopback ERP and platform of the benchmarks, serving a generated catalogue of plain
// articles (the article pass, the spreadsheet export) or orders to register (the sales pass).
// Prints "ERP_API <url>", "ERP_LOGIN <url>" and "PLATFORM <url>" and serves until it is ended.
// "POST /__bench/change" on the ERP changes the price of 0.5% of the articles and the stock of
// another 0.5%; "POST /__bench/requests" answers how many requests each double received since
// the last such call, with a sample of each double's requests, and starts counting again.
// With --images, every third article has two images (the spreadsheet export's catalogue);
// without, no article has any (the article pass's catalogue, whose figures are kept comparable).
// With --orders, the platform holds that many orders and "POST /__bench/registrations" answers
// how many sales the ERP registered; --articles 0 keeps the ERP's small test catalogue, whose
// articles the orders sell.
//
//   sync_bench_doubles --articles <n> [--images] [--orders <n>]
#include "support/erp_double.h"
#include "support/erp_sale_double.h"
#include "support/platform_double.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QUrl>

#include <cstdio>
#include <memory>

using corvane::Json;
using namespace corvane::test;

namespace {

const char *kEmail = "bench@tienda.example.com";
const char *kPassword = "clave-bench";
const char *kUser = "bench@corvane.example.com";
const char *kUserPassword = "clave-plataforma";

std::string uuidOf(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "b0000000-0000-4000-8000-%012d", i);
    return text;
}

QString text(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The generated catalogue of `count` plain articles, with the look-ups and the change route of
// the benchmarks.
void serveCatalogue(ErpDouble &erp, int count, bool withImages) {
    ErpFixture &f = erp.fixture();
    const std::string general = ErpFixture::kListGeneral.section(QLatin1Char('-'), 4).toStdString();
    f.products = Json::array();
    f.prices = Json::array();
    f.deletedProducts = Json::array();
    f.images = Json::object();
    for (int i = 0; i < count; ++i) {
        const std::string uuid = uuidOf(i);
        const double price = 10.0 + i % 500;
        f.products.push_back(Json{{"uuid", uuid},
                                  {"sku", "SKU-" + std::to_string(i)},
                                  {"description", "Artículo de prueba " + std::to_string(i)},
                                  {"categoryUuid", ErpFixture::kCategory.toStdString()},
                                  {"saleable", true},
                                  {"available", double(i % 40)},
                                  {"type", 1},
                                  {"prices", Json{{"N" + general, price}}},
                                  {"tags", Json::array({"tg-1"})}});
        f.prices.push_back(Json{{"priceListUuid", ErpFixture::kListGeneral.toStdString()},
                                {"productUuid", uuid},
                                {"iso", "MXN"},
                                {"price1", price / 1.16},
                                {"netPrice1", price},
                                {"costByUnit", 4.0},
                                {"netCostByUnit", 4.64},
                                {"saleTaxes", Json::array({ErpFixture::kTaxIva.toStdString()})}});
    }

    // Look-ups by key in constant time (the double's own handlers scan the whole catalogue).
    auto byUuid = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < count; ++i)
        byUuid->insert(QString::fromStdString(uuidOf(i)), i);
    const auto uuidsOf = [](const GraphCall &call) {
        QStringList out;
        const auto it = call.variables.find("uuids");
        if (it != call.variables.end() && it->is_array())
            for (const Json &u : *it)
                out << text(u);
        return out;
    };
    erp.onField(QStringLiteral("products"), [&f, byUuid, uuidsOf](const GraphCall &call) {
        Json out = Json::array();
        for (const QString &uuid : uuidsOf(call))
            if (const auto it = byUuid->constFind(uuid); it != byUuid->constEnd())
                out.push_back(f.products[size_t(*it)]);
        return out;
    });
    erp.onField(QStringLiteral("pricesForProducts"), [&f, byUuid, uuidsOf](const GraphCall &call) {
        Json out = Json::array();
        for (const QString &uuid : uuidsOf(call))
            if (const auto it = byUuid->constFind(uuid); it != byUuid->constEnd())
                out.push_back(f.prices[size_t(*it)]);
        return out;
    });
    // The catalogue's pages straight from their offset, and two images for every third article
    // (the spreadsheet export reads them one article at a time).
    erp.onField(QStringLiteral("productList"), [&f](const GraphCall &call) {
        const auto offsetIt = call.variables.find("offset");
        const auto itemsIt = call.variables.find("items");
        const qint64 offset = offsetIt != call.variables.end() ? text(*offsetIt).toLongLong() : 0;
        const qint64 items =
            itemsIt != call.variables.end() && itemsIt->is_number_integer() ? itemsIt->get<qint64>() : 25;
        Json out = Json::array();
        for (qint64 i = std::max<qint64>(offset, 0); i < qint64(f.products.size()) && i < offset + items; ++i)
            out.push_back(f.products[size_t(i)]);
        return out;
    });
    erp.onField(QStringLiteral("listImages"), [byUuid, withImages](const GraphCall &call) {
        const auto it = call.variables.find("uuid");
        const QString uuid = it != call.variables.end() ? text(*it) : QString();
        const auto found = byUuid->constFind(uuid);
        Json out = Json::array();
        if (withImages && found != byUuid->constEnd() && *found % 3 == 0)
            for (const char *side : {"a", "b"})
                out.push_back(Json{{"url", "https://img.example.com/" + uuid.toStdString() + "-" + side + ".png"},
                                   {"uuid", uuid.toStdString() + side}});
        return out;
    });
    erp.server().on("POST", QStringLiteral("/__bench/change"), [&f, count](const RecordedRequest &) {
        int changed = 0;
        for (int i = 0; i < count; i += 200) {
            Json &product = f.products[size_t(i)];
            for (auto &[key, value] : product["prices"].items())
                value = value.get<double>() + 1.0;
            f.prices[size_t(i)]["netPrice1"] = f.prices[size_t(i)]["netPrice1"].get<double>() + 1.0;
            ++changed;
            if (i + 100 < count) {
                Json &other = f.products[size_t(i + 100)];
                other["available"] = other["available"].get<double>() + 1.0;
                ++changed;
            }
        }
        return LoopbackReply::json(Json{{"changed", changed}});
    });
}

// `count` orders of two lines each on the platform, updated an hour ago, and the ERP's sale side
// to register them; "POST /__bench/registrations" on the ERP answers how many it registered.
std::unique_ptr<ErpSaleDouble> serveOrders(ErpDouble &erp, PlatformDouble &platform, int count) {
    auto sales = std::make_unique<ErpSaleDouble>(erp);
    const QDateTime updated = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 1; i <= count; ++i) {
        const std::string order = "BENCH-" + std::to_string(i);
        platform.addVenta(
            Json{{"id", 100000 + i},
                 {"no_Orden", order},
                 {"folio", "F-" + order},
                 {"estatus", "P"},
                 {"descuento_Importe", 5.0},
                 {"venta_Detalles", Json::array({Json{{"no_Detalle", "1"},
                                                      {"clave_Articulo", ErpFixture::kPlain.toStdString()},
                                                      {"cantidad", 2.0},
                                                      {"precio_Total", 172.41},
                                                      {"impuesto_Total", 27.59}},
                                                 Json{{"no_Detalle", "2"},
                                                      {"clave_Articulo", ErpFixture::kMultiPrice.toStdString()},
                                                      {"cantidad", 1.0},
                                                      {"precio_Total", 43.10},
                                                      {"impuesto_Total", 6.90}}})}},
            updated);
    }
    ErpSaleDouble *registry = sales.get();
    erp.server().on("POST", QStringLiteral("/__bench/registrations"), [registry](const RecordedRequest &) {
        return LoopbackReply::json(Json{{"registrations", registry->registrations().size()}});
    });
    return sales;
}

// Counts the requests both doubles receive and keeps a sample of them (see the file comment).
void serveTally(ErpDouble &erp, PlatformDouble &platform) {
    // The double keeps every request; a benchmark run needs only their count and a sample of
    // them (the first 2,000 of each side since the last reset), which the benchmark sends
    // again through the HTTP layer alone to measure what those requests cost the client.
    struct Tally {
        qint64 count = 0;
        Json sample = Json::array();
    };
    auto erpTally = std::make_shared<Tally>();
    auto platformTally = std::make_shared<Tally>();
    const auto record = [](Tally &tally, const QString &base, const RecordedRequest &request) {
        if (request.path.startsWith(QLatin1String("/__bench/")))
            return;
        ++tally.count;
        if (tally.sample.size() >= 2000)
            return;
        Json headers = Json::array();
        for (const auto &[name, value] : request.headers)
            headers.push_back(Json::array({name.toStdString(), value.toStdString()}));
        QString url = base + request.path.mid(1);
        if (!request.rawQuery.isEmpty())
            url += QLatin1Char('?') + QString::fromLatin1(request.rawQuery);
        tally.sample.push_back(Json{{"method", request.method.toStdString()},
                                    {"url", url.toStdString()},
                                    {"headers", headers},
                                    {"body", request.body.toStdString()}});
    };
    const QString erpRoot = erp.apiBase().section(QLatin1String("/api/"), 0, 0) + QLatin1Char('/');
    const QString platformRoot = QUrl(platform.baseUrl()).resolved(QUrl(QStringLiteral("/"))).toString();
    QObject::connect(&erp.server(), &LoopbackServer::requestReceived,
                     [&erp, record, erpTally, erpRoot](const RecordedRequest &r) {
                         record(*erpTally, erpRoot, r);
                         erp.server().clearRequests();
                         erp.clearCalls();
                     });
    QObject::connect(&platform.server(), &LoopbackServer::requestReceived,
                     [&platform, record, platformTally, platformRoot](const RecordedRequest &r) {
                         record(*platformTally, platformRoot, r);
                         platform.server().clearRequests();
                     });
    erp.server().on("POST", QStringLiteral("/__bench/requests"), [erpTally, platformTally](const RecordedRequest &) {
        const Json answer{{"erp", erpTally->count},
                          {"platform", platformTally->count},
                          {"erp_sample", std::move(erpTally->sample)},
                          {"platform_sample", std::move(platformTally->sample)}};
        *erpTally = Tally{};
        *platformTally = Tally{};
        return LoopbackReply::json(answer);
    });
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption articles(QStringLiteral("articles"),
                                      QStringLiteral("Artículos del catálogo (0: el catálogo de prueba)."),
                                      QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption images(QStringLiteral("images"), QStringLiteral("Dos imágenes por cada tercer artículo."));
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("Pedidos de la plataforma por registrar."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    parser.addOption(articles);
    parser.addOption(images);
    parser.addOption(orders);
    parser.process(app);

    ErpDouble erp;
    PlatformDouble platform;
    if (!erp.isListening() || !platform.isListening()) {
        std::fprintf(stderr, "No se pudo abrir un puerto en 127.0.0.1\n");
        return 1;
    }
    erp.setAccount(QString::fromLatin1(kEmail), QString::fromLatin1(kPassword), 17);
    platform.addUser({QString::fromLatin1(kUser), QString::fromLatin1(kUserPassword), 7, 3, 5, QStringLiteral("ADMIN"),
                      QString::fromLatin1(kUser)});
    platform.addTipoImpuesto(Json{{"id", 1}, {"clave", "002"}, {"nombre", "IVA"}});
    if (const int count = parser.value(articles).toInt(); count > 0)
        serveCatalogue(erp, count, parser.isSet(images));
    std::unique_ptr<ErpSaleDouble> sales;
    if (const int count = parser.value(orders).toInt(); count > 0)
        sales = serveOrders(erp, platform, count);
    serveTally(erp, platform);

    std::printf("ERP_API %s\nERP_LOGIN %s\nPLATFORM %s\n", qPrintable(erp.apiBase()), qPrintable(erp.loginBase()),
                qPrintable(platform.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
