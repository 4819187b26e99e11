// The loopback ERP and platform serving a generated catalogue of plain articles, for the
// article pass benchmark. Prints "ERP_API <url>", "ERP_LOGIN <url>" and "PLATFORM <url>" and
// serves until it is ended. "POST /__bench/change" on the ERP changes the price of 0.5% of the
// articles and the stock of another 0.5%; "POST /__bench/requests" answers how many requests
// each double received since the last such call, with a sample of them, and starts counting
// again. With --images, every third article has two images (the spreadsheet export's catalogue);
// without, no article has any (the article pass's catalogue, whose figures are kept comparable).
//
//   sync_bench_doubles --articles <n> [--images]
#include "support/erp_double.h"
#include "support/platform_double.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QUrl>

#include <cstdio>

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

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption articles(QStringLiteral("articles"), QStringLiteral("Artículos del catálogo."),
                                      QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption images(QStringLiteral("images"), QStringLiteral("Dos imágenes por cada tercer artículo."));
    parser.addOption(articles);
    parser.addOption(images);
    parser.process(app);
    const bool withImages = parser.isSet(images);
    const int count = parser.value(articles).toInt();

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
    QObject::connect(&erp.server(), &LoopbackServer::requestReceived, [&, erpTally, erpRoot](const RecordedRequest &r) {
        record(*erpTally, erpRoot, r);
        erp.server().clearRequests();
        erp.clearCalls();
    });
    QObject::connect(&platform.server(), &LoopbackServer::requestReceived,
                     [&, platformTally, platformRoot](const RecordedRequest &r) {
                         record(*platformTally, platformRoot, r);
                         platform.server().clearRequests();
                     });
    erp.server().on("POST", QStringLiteral("/__bench/requests"), [erpTally, platformTally](const RecordedRequest &) {
        Json answer{{"erp", erpTally->count}, {"platform", platformTally->count}, {"sample", Json::array()}};
        for (const Json &r : erpTally->sample)
            answer["sample"].push_back(r);
        for (const Json &r : platformTally->sample)
            answer["sample"].push_back(r);
        *erpTally = Tally{};
        *platformTally = Tally{};
        return LoopbackReply::json(answer);
    });

    std::printf("ERP_API %s\nERP_LOGIN %s\nPLATFORM %s\n", qPrintable(erp.apiBase()), qPrintable(erp.loginBase()),
                qPrintable(platform.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
