/*
 * Asks the ERP for products, deleted products, images, taxes and the default price list over
 * GraphQL, and turns most answers into the program's own records. A query starts as a document
 * text; where it has bracketed placeholders, they are filled or removed according to the filters
 * and keys in use, and the matching variables are sent along. The answer passes from postGraph
 * through readGraph to a reader, and for articles on to the converter. The price list is settled
 * before a product query is built, because both its text and its variables depend on it.
 */
#include "erp/api_velnor.h"

#include "core/settings/utils.h"
#include "erp/velnor_console.h"
#include "erp/velnor_documents.h"
#include "records/json_read.h"

namespace corvane {

namespace {

// Replaces the first occurrence of the placeholder.
void replaceFirst(QString &document, const QString &placeholder, const QString &piece) {
    // A placeholder that is not in the document is ignored, and only its first occurrence is
    // replaced, so one that occurs twice would need two calls.
    const qsizetype at = document.indexOf(placeholder);
    if (at >= 0)
        document.replace(at, placeholder.size(), piece);
}

QString pieceIf(bool condition, const QString &piece) {
    return condition ? piece : QString();
}

Json textList(const QStringList &texts) {
    // Starting from an array keeps an empty list as [] instead of null.
    Json list = Json::array();
    for (const QString &t : texts)
        list.push_back(t.toStdString());
    return list;
}

// The by-key queries' placeholders for a price-list key and a warehouse.
void replaceKeyPlaceholders(QString &document, const QString &priceList, const QString &warehouse) {
    // GraphQL refuses a variable that is used but not declared, or declared but not used, so the
    // declaration and the uses of each variable hang on the same flag. The closing bracket keeps
    // "[$PRICE_LIST]" from matching inside "[$PRICE_LIST2]", so the order of these calls does not
    // matter.
    const bool list = !priceList.isEmpty();
    const bool store = !warehouse.isEmpty();
    replaceFirst(document, QStringLiteral("[PRICE_LIST_UUID]"), pieceIf(list, QStringLiteral(", $priceList: UUID!")));
    replaceFirst(document, QStringLiteral("[$PRICE_LIST]"), pieceIf(list, QStringLiteral(", priceListId: $priceList")));
    replaceFirst(document, QStringLiteral("[$PRICE_LIST2]"), pieceIf(list, QStringLiteral(", priceList: $priceList")));
    replaceFirst(document, QStringLiteral("[WAREHOUSE_UUID]"), pieceIf(store, QStringLiteral(", $warehouse: String!")));
    replaceFirst(document, QStringLiteral("[$WAREHOUSE]"), pieceIf(store, QStringLiteral(", warehouse: $warehouse")));
}

// Logs an answer for an attached debugger only (the data can be large).
void debugAnswer(const QString &name, const QString &label, const Json &data) {
    // The check comes first so that the answer is turned into text only when someone wants it.
    if (VelnorConsole::diagnosticsWanted())
        VelnorConsole::diagnostic(name, 0, label + QString::fromUtf8(dumpJsonBytes(data)));
}

// The readers of the answers (kept out of the coroutines: g++ 12 mishandles QStringLiteral in a
// lambda inside a coroutine).
ProductList readProductListAnswer(const Json &data) {
    debugAnswer(QStringLiteral("Artículos"), QStringLiteral("Response Artículos: "), data);
    return ProductList::fromJson(data);
}

ProductList readDeletedListAnswer(const Json &data) {
    debugAnswer(QStringLiteral("Artículos Eliminados"), QStringLiteral("Response Artículos Eliminados: "), data);
    return ProductList::fromJson(data);
}

Tax readTaxAnswer(const Json &data) {
    // An answer without a tax is an error here, not an empty tax; through readGraph it reaches the
    // caller as a VelnorException of kind badAnswer.
    const std::optional<Tax> read = readObjectMember(data, {"tax"}, Tax::fromJson);
    if (!read)
        throw JsonReadError(QStringLiteral("La respuesta no trae el impuesto ('tax')"));
    return *read;
}

} // namespace

QCoro::Task<QString> APIVelnor::choosePriceList(QString given) {
    if (!given.isEmpty())
        co_return given;
    // Names compare without regard to case, so this also finds the "lista_precio_erp" entry added
    // by Utils::seedCompat.
    const QString configured = setting(QStringLiteral("LISTA_PRECIO_ERP"));
    if (!configured.isEmpty())
        co_return configured;
    // The last resort costs a query and the one-second pause that follows it. It can still give
    // "", in which case the product queries leave the price list out.
    const QString predetermined = co_await getPrecioIdPrincipal();
    co_return predetermined;
}

// Each condition here must agree with the one that inserts the variable's use in getArticulos, or
// the document declares a variable it does not use, or the reverse. With no filters, no price
// list, no warehouse and 25 items the result is "($stock: Int!, $offset: String!, $items: Int!)".
QString APIVelnor::getQueryArticulos(const ArticulosFilter &filter, int items, const QString &priceNumber,
                                     const QString &priceListId, const QString &warehouse) const {
    QStringList declarations{QStringLiteral("$stock: Int!")};
    if (!warehouse.isEmpty())
        declarations << QStringLiteral("$warehouse: String!");
    if (!priceListId.isEmpty())
        declarations << QStringLiteral("$priceList: String!");
    // The price number is declared only together with a price list; without a list it is left out
    // even when configured.
    if (!priceListId.isEmpty() && !priceNumber.isEmpty())
        declarations << QStringLiteral("$priceNumber: Int!");
    if (!filter.categoria.isEmpty())
        declarations << QStringLiteral("$category: [String!]");
    if (!filter.departamento.isEmpty())
        declarations << QStringLiteral("$department: String!");
    if (filter.maximumStock)
        declarations << QStringLiteral("$maximumStock: BigDecimal!");
    if (filter.minimumStock)
        declarations << QStringLiteral("$minimumStock: BigDecimal!");
    // A negative status counts as no filter, the same test as withStockStatus in getArticulos.
    if (filter.stockStatus && *filter.stockStatus >= 0)
        declarations << QStringLiteral("$stockStatus: Int!");
    if (filter.bulk)
        declarations << QStringLiteral("$bulk: Boolean!");
    if (filter.favorite)
        declarations << QStringLiteral("$favorite: Boolean!");
    if (!filter.description.isEmpty())
        declarations << QStringLiteral("$description: String!");
    if (items > 0)
        declarations << QStringLiteral("$offset: String!") << QStringLiteral("$items: Int!");
    return QLatin1Char('(') + declarations.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QCoro::Task<std::vector<Articulo>> APIVelnor::getArticulos(int items, int page, ArticulosFilter filter) {
    // From here on items is at least 1, so the paging variables are always declared and used.
    if (items < 1)
        items = 25;
    const QString priceListId = co_await choosePriceList(QString());
    // The text and the number are kept apart: the text decides whether the query uses a price
    // number at all, the number is what is sent. "3" sends 3, while a text that is no integer,
    // such as "abc", still uses the variable but sends 1.
    const QString priceNumberText = setting(QStringLiteral("NUMERO_PRECIO_ERP"));
    bool ok = false;
    int priceNumber = priceNumberText.toInt(&ok);
    if (!ok)
        priceNumber = 1;
    const bool withStockStatus = filter.stockStatus && *filter.stockStatus >= 0;
    // Pages count from 0: page 2 of 25 items starts at "50". The product is computed in 64 bits so
    // that a high page does not overflow an int, and it is sent as text because $offset is
    // declared String!.
    const QString offset = QString::number(qint64(page) * items);

    Json variables = Json::object();
    variables["priceList"] = priceListId.toStdString();
    variables["priceNumber"] = priceNumber;
    variables["warehouse"] = "";
    variables["offset"] = offset.toStdString();
    variables["items"] = items;
    variables["stock"] = filter.stock;
    if (withStockStatus)
        variables["stockStatus"] = *filter.stockStatus;
    if (!filter.categoria.isEmpty())
        variables["category"] = filter.categoria.toStdString();
    if (!filter.departamento.isEmpty())
        variables["department"] = filter.departamento.toStdString();
    if (filter.maximumStock)
        variables["maximumStock"] = *filter.maximumStock;
    if (filter.minimumStock)
        variables["minimumStock"] = *filter.minimumStock;
    // The presence of the optional is tested, not its value: false is a filter of its own and is
    // sent, and only an absent value drops it. The same holds for favorite.
    if (filter.bulk)
        variables["bulk"] = *filter.bulk;
    if (filter.favorite)
        variables["favorite"] = *filter.favorite;
    if (!filter.description.isEmpty())
        variables["description"] = filter.description.toStdString();

    VelnorConsole::print(QStringLiteral("now offset: ") + offset);

    // The filling works on a fresh text for each call. Every optional piece begins with its own
    // comma, so it can vanish without leaving a stray one behind the stock argument.
    QString document = VelnorDocuments::productList();
    replaceFirst(document, QStringLiteral("[$QUERY]"),
                 getQueryArticulos(filter, items, priceNumberText, priceListId, QString()));
    replaceFirst(document, QStringLiteral("[$STOCK]"), QStringLiteral("stock: $stock"));
    replaceFirst(document, QStringLiteral("[$CATEGORIES]"),
                 pieceIf(!filter.categoria.isEmpty(), QStringLiteral(", categories: $category")));
    replaceFirst(document, QStringLiteral("[$STOCK_STATUS]"),
                 pieceIf(withStockStatus, QStringLiteral(", stockStatus: $stockStatus")));
    replaceFirst(document, QStringLiteral("[$BULK]"),
                 pieceIf(filter.bulk.has_value(), QStringLiteral(", bulk: $bulk")));
    replaceFirst(document, QStringLiteral("[$FAVORITE]"),
                 pieceIf(filter.favorite.has_value(), QStringLiteral(", favorite: $favorite")));
    replaceFirst(document, QStringLiteral("[$MAXIMUM_STOCK]"),
                 pieceIf(filter.maximumStock.has_value(), QStringLiteral(", maximumStock: $maximumStock")));
    replaceFirst(document, QStringLiteral("[$MINIMUM_STOCK]"),
                 pieceIf(filter.minimumStock.has_value(), QStringLiteral(", minimumStock: $minimumStock")));
    replaceFirst(document, QStringLiteral("[$DEPARTAMENT]"),
                 pieceIf(!filter.departamento.isEmpty(), QStringLiteral(", department: $department")));
    replaceFirst(document, QStringLiteral("[$PRICE_LIST]"),
                 pieceIf(!priceListId.isEmpty(), QStringLiteral(", priceListId: $priceList")));
    replaceFirst(
        document, QStringLiteral("[$PRICE_NUMBER]"),
        pieceIf(!priceListId.isEmpty() && !priceNumberText.isEmpty(), QStringLiteral(", priceNumber: $priceNumber")));
    // The product list is asked for without a warehouse: the placeholder is removed here, and
    // getQueryArticulos was given an empty warehouse so that none is declared.
    replaceFirst(document, QStringLiteral("[$WAREHOUSE]"), QString());
    replaceFirst(document, QStringLiteral("[$OFFSET]"),
                 pieceIf(items > 0, QStringLiteral(", offset: $offset, items: $items")));
    replaceFirst(document, QStringLiteral("[$DESCRIPTION]"),
                 pieceIf(!filter.description.isEmpty(), QStringLiteral(", description: $description")));

    VelnorConsole::print(QStringLiteral("GraphQL Artículos: ") + document);
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, document, std::move(variables));
    const ProductList answer = readGraph(endpoint, data, readProductListAnswer);
    // An answer without the list is treated as an empty page rather than as a failure. The price
    // list goes along so that the conversion works with the same key as the query.
    co_return m_conversor->convertProductsToArticulos(answer.productList.value_or(std::vector<Product>{}), QString(),
                                                      priceListId);
}

QCoro::Task<std::vector<Articulo>> APIVelnor::getDeleteArticulos(int items, int page) {
    if (items < 1)
        items = 25;
    // Page 3 of 25 items starts at 75. Here the offset is sent as a number, because this query
    // declares it Int!, unlike the text offset of getArticulos.
    const qint64 offset = qint64(page) * items;
    Json variables{{"offset", offset}, {"items", items}};
    VelnorConsole::print(QStringLiteral("now offset: %1").arg(offset));

    QString document = VelnorDocuments::deletedProductList();
    replaceFirst(document, QStringLiteral("[$QUERY]"), QStringLiteral("($offset: Int!, $items: Int!)"));
    // This piece has no leading comma, unlike those of getArticulos, because no argument is put in
    // before it.
    replaceFirst(document, QStringLiteral("[$OFFSET]"),
                 pieceIf(items > 0, QStringLiteral("offset: $offset, items: $items")));

    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, document, std::move(variables));
    const ProductList answer = readGraph(endpoint, data, readDeletedListAnswer);
    co_return m_conversor->convertProductsToArticulos(answer.deletedProductList.value_or(std::vector<Product>{}));
}

QCoro::Task<std::optional<Articulo>> APIVelnor::getArticuloByClave(QString clave) {
    const QString priceListId = co_await choosePriceList(QString());
    // The warehouse "0" makes getProductListByClave use the configured branch. The price list is
    // handed over so that it is not looked up again; only an empty one sends choosePriceList
    // through its steps a second time.
    const ProductList answer = co_await getProductListByClave(clave, QStringLiteral("0"), priceListId);
    if (!answer.products || answer.products->empty())
        co_return std::nullopt;
    std::optional<Articulo> articulo;
    try {
        // Only the first product of the answer is converted, with the prices and images that came
        // in the same answer.
        articulo = co_await m_conversor->convertProductToArticulo(
            answer.products->front(), answer.pricesForProducts.value_or(std::vector<Price>{}), priceListId,
            answer.listImages, false, true);
    } catch (VelnorException &e) {
        // The product was found; what failed is a follow-up query (a tax).
        e.markSubQuery();
        // The exception was caught by reference, so rethrowing it passes on the same object with
        // the mark just set. Callers can thus tell a failed follow-up query from a failed product
        // query, which is outside this try and stays unmarked.
        throw;
    }
    co_return articulo;
}

QCoro::Task<std::vector<Articulo>> APIVelnor::getArticulosByClaves(QStringList claves) {
    const QString priceListId = co_await choosePriceList(QString());
    const ProductList answer = co_await getProductListByClaves(claves, QStringLiteral("0"), priceListId);
    const std::vector<Price> prices = answer.pricesForProducts.value_or(std::vector<Price>{});
    const std::vector<Product> products = answer.products.value_or(std::vector<Product>{});
    std::vector<Articulo> articulos;
    // The products are converted one after another in the order of the answer, which need not be
    // that of the given keys. A failure in one of them is not caught, so it ends the whole call
    // and the articles already converted are lost.
    for (const Product &product : products) {
        std::optional<Articulo> articulo = co_await m_conversor->convertProductToArticulo(
            product, prices, priceListId, answer.listImages, false, false);
        // A product that converts to none is skipped, so the result can be shorter than the
        // answer.
        if (articulo)
            articulos.push_back(std::move(*articulo));
    }
    co_return articulos;
}

QCoro::Task<ProductList> APIVelnor::postProductsByKey(QString document, Json variables, QString priceList,
                                                      QString warehouse) {
    // These two tests must match the flags in replaceKeyPlaceholders, so that a variable is sent
    // exactly when the document declares it.
    if (!priceList.isEmpty())
        variables["priceList"] = priceList.toStdString();
    if (!warehouse.isEmpty())
        variables["warehouse"] = warehouse.toStdString();
    replaceKeyPlaceholders(document, priceList, warehouse);
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, document, std::move(variables));
    co_return readGraph(endpoint, data, ProductList::fromJson);
}

QCoro::Task<ProductList> APIVelnor::getProductListByClaves(QStringList claves, QString almacen, QString priceListId) {
    // The warehouse is taken from "BRANCH_ID" whatever almacen holds. An empty key list is
    // answered at once, before a price list is looked up or anything is sent.
    Q_UNUSED(almacen)
    if (claves.isEmpty())
        co_return ProductList::emptyAnswer();
    const QString warehouse = setting(QStringLiteral("BRANCH_ID"));
    const QString priceList = co_await choosePriceList(priceListId);

    const Json variables{{"uuids", textList(claves)}};
    const ProductList list =
        co_await postProductsByKey(VelnorDocuments::productsByKeys(), variables, priceList, warehouse);
    co_return list;
}

QCoro::Task<ProductList> APIVelnor::getProductListByClave(QString clave, QString almacen, QString priceListId) {
    // Both "" and "0" stand for no particular warehouse and fall back to the configured branch;
    // when that is empty too, the query goes out without a warehouse.
    const QString warehouse =
        (almacen.isEmpty() || almacen == QLatin1String("0")) ? setting(QStringLiteral("BRANCH_ID")) : almacen;
    const QString priceList = co_await choosePriceList(priceListId);

    const Json variables{{"uuids", Json::array({clave.toStdString()})}, {"uuid", clave.toStdString()}};
    const ProductList list =
        co_await postProductsByKey(VelnorDocuments::productByKey(), variables, priceList, warehouse);
    co_return list;
}

QCoro::Task<std::vector<Imagen>> APIVelnor::getImagenes(QString clave) {
    const QUrl endpoint = graphUrl();
    std::vector<Imagen> imagenes;
    try {
        const Json data =
            co_await postGraph(endpoint, VelnorDocuments::listImages(), VelnorDocuments::oneVariable("uuid", clave));
        const ImageList list = readGraph(endpoint, data, ImageList::fromJson);
        for (const ImageProduct &image : list.listImages)
            imagenes.push_back(Conversor::convertImageProductToImagen(image));
    } catch (const VelnorException &e) {
        // graphFatal has already logged the failure with the endpoint; this line adds the product
        // key, and the rethrow leaves the failure to the caller, so an empty result means the
        // product has no images.
        VelnorConsole::print(QStringLiteral("❌ Error obteniendo imagenes de ") + clave + QStringLiteral(": ") +
                             e.text());
        throw;
    }
    co_return imagenes;
}

QCoro::Task<ImpuestoArticulo> APIVelnor::getImpuesto(QString clave) {
    const QUrl endpoint = graphUrl();
    ImpuestoArticulo impuesto;
    try {
        const Json data =
            co_await postGraph(endpoint, VelnorDocuments::tax(), VelnorDocuments::oneVariable("uuid", clave));
        // The reader rejects an answer without a tax, so the conversion below runs only on one
        // that was read.
        const Tax tax = readGraph(endpoint, data, readTaxAnswer);
        impuesto = Conversor::getImpuestoArticulo(tax);
    } catch (const VelnorException &e) {
        VelnorConsole::print(QStringLiteral("❌ Error obteniendo impuesto ") + clave + QStringLiteral(": ") + e.text());
        throw;
    }
    co_return impuesto;
}

QCoro::Task<ProductMixerDetails> APIVelnor::getProductDetails(QString clave) {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::productDetails(),
                                         VelnorDocuments::oneVariable("parentId", clave));
    co_return readGraph(endpoint, data, ProductMixerDetails::fromJson);
}

QCoro::Task<PriceList> APIVelnor::predeterminedPriceList() {
    const QUrl endpoint = graphUrl();
    const Json data = co_await postGraph(endpoint, VelnorDocuments::predeterminedPriceList());
    co_return readGraph(endpoint, data, PredeterminedPriceList::fromJson).predeterminedPriceList;
}

QCoro::Task<QString> APIVelnor::getPrecioIdPrincipal() {
    QString key;
    try {
        // Errors of the link and of the reader both arrive as VelnorException, so the one handler
        // below covers them and leaves the key empty.
        const PriceList list = co_await predeterminedPriceList();
        key = list.uuid;
    } catch (const VelnorException &e) {
        VelnorConsole::diagnostic(QStringLiteral("getPrecioIdPrincipal"), 1000,
                                  QStringLiteral("Error inesperado en getPrecioIdPrincipal"), e.text());
    }
    // The pause follows success and failure alike. It stands after the handler because C++ does
    // not allow co_await inside a catch block.
    co_await SLEEP();
    co_return key;
}

QCoro::Task<std::vector<Almacen>> APIVelnor::getAlmacenes() {
    co_return std::vector<Almacen>{};
}

} // namespace corvane
