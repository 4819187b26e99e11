/*
 * Wraps the ERP client so that its exceptions become data: operations answer with an ErpResult
 * holding a value, an error text and an error kind. Apart from image reading, they skip the client
 * when the settings list is empty and give an answer without a failure. Otherwise guarded, or a
 * try block in the method itself, awaits the client and fills the result. The settings list is
 * shared with the client, so a token renewed there is visible here too. Image reading returns a
 * plain list and only prints its failures.
 */
#include "erp/api_velnor_service.h"

#include "erp/velnor_console.h"

namespace corvane {

namespace {

// Runs one client operation and turns its failure into the pair's error text and kind. The
// client is held by the coroutine until the operation ends. `successError` is the error of a
// success ("" for article operations, none for list operations).
template <typename T, typename MakeTask>
QCoro::Task<ErpResult<T>> guarded(std::shared_ptr<APIVelnor> client, std::optional<QString> successError,
                                  MakeTask makeTask) {
    // The success error is set up front and replaced only in a handler, so both outcomes leave
    // through the same co_return.
    ErpResult<T> out;
    out.error = successError;
    try {
        // The task is created inside the try block, so an exception thrown while creating it is
        // handled like one thrown while awaiting it. makeTask is a by-value parameter and so lives
        // in the coroutine's frame, which keeps the lambda's captured arguments alive across
        // suspensions.
        auto task = makeTask(*client);
        out.result = co_await std::move(task);
    } catch (const VelnorException &e) {
        out.error = e.text();
        out.errorKind = e.kind();
        out.subQuery = e.subQuery();
        // A failure leaves T's empty value: an empty vector for lists, no article for
        // getArticuloByClave. Callers must look at the error to tell this from an answer that
        // found nothing.
        out.result = T{};
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
        out.errorKind = ErpErrorKind::other;
        out.result = T{};
    }
    co_return out;
}

// Wraps a value that is already known in a task, so that methods which are not coroutines
// themselves can return it in the same type as guarded.
template <typename T> QCoro::Task<ErpResult<T>> answered(std::optional<QString> error, T value) {
    ErpResult<T> out;
    out.error = std::move(error);
    out.result = std::move(value);
    co_return out;
}

// This optional holds a string even on success, so article callers cannot detect a failure by
// asking whether error has a value; they have to check the text or errorKind. For lists, a present
// error does mean failure.
const std::optional<QString> kArticleSuccess = QString();
const std::optional<QString> kListSuccess = std::nullopt;

} // namespace

// A null list is replaced by an empty one, so later code can dereference m_configs without a
// check. Members are initialised in the order the class declares them, so m_configs must be
// declared before m_client, which is built from it.
ApiVelnorService::ApiVelnorService(SharedConfigs configs, QList<Configuracion> rows, TokenSaver tokenSaver,
                                   std::optional<VelnorEndpoints> endpoints)
    : m_configs(configs ? std::move(configs) : std::make_shared<QList<Config>>())
    , m_rows(std::move(rows))
    , m_client(std::make_shared<APIVelnor>(m_configs, std::move(tokenSaver), std::move(endpoints))) {}

// Moves the caller's list into a new shared one and delegates, so later token changes show up in
// this object's list and not in the caller's.
ApiVelnorService::ApiVelnorService(QList<Config> configs, QList<Configuracion> rows, TokenSaver tokenSaver,
                                   std::optional<VelnorEndpoints> endpoints)
    : ApiVelnorService(std::make_shared<QList<Config>>(std::move(configs)), std::move(rows), std::move(tokenSaver),
                       std::move(endpoints)) {}

// Looks at the names in m_rows, not at m_configs, and requires an exact match in upper case. The
// values are not examined, so rows with blank credentials still count as present.
bool ApiVelnorService::withCredentials() const {
    bool email = false;
    bool password = false;
    for (const Configuracion &row : m_rows) {
        email = email || row.nombre == QLatin1String("EMAIL");
        password = password || row.nombre == QLatin1String("PASSWORD");
    }
    return email && password;
}

// Translates the filter words into codes and limits. The disponibleF block runs first and the
// existenciasF block may then overwrite it, so their order matters. With "Negativa" and "No",
// stock goes from 4 to 1 and maximumStock from 0.0 to 0.000001. Fields the second block does not
// assign keep their earlier value: "No" followed by "Conflicto" ends with stock 1, stockStatus 1
// and maximumStock still 0.000001.
ArticulosFilter ApiVelnorService::filterFromWords(const ArticulosFilterWords &words) {
    ArticulosFilter f;
    f.almacen = QStringLiteral("0");
    f.categoria = words.categoria;
    f.departamento = words.departamento;
    f.description = words.description;
    // The comparison is case-sensitive. Any word other than "Si" or "No", an empty one included,
    // leaves the field unset rather than false.
    const auto yesNo = [](const QString &word) -> std::optional<bool> {
        if (word == QLatin1String("Si"))
            return true;
        if (word == QLatin1String("No"))
            return false;
        return std::nullopt;
    };
    f.favorite = yesNo(words.favoriteF);
    f.bulk = yesNo(words.granelF);

    if (words.disponibleF == QLatin1String("No")) {
        f.stock = 3;
        // A limit just above zero admits a stock of exactly 0 whether the comparison is strict or
        // inclusive.
        f.maximumStock = 0.000001;
    } else if (words.disponibleF == QLatin1String("Si")) {
        f.stock = 3;
        f.minimumStock = 0.0;
    } else if (words.disponibleF == QLatin1String("Negativa")) {
        f.stock = 4;
        f.maximumStock = 0.0;
    } else {
        // Code for an empty or unknown word; no stock limits are set in this case.
        f.stock = 1;
    }

    if (words.existenciasF == QLatin1String("Si")) {
        f.stock = 1;
        f.minimumStock = 0.0;
    } else if (words.existenciasF == QLatin1String("No")) {
        f.stock = 1;
        f.maximumStock = 0.000001;
    } else if (words.existenciasF == QLatin1String("Conflicto")) {
        f.stock = 1;
        f.stockStatus = 1;
    } else if (words.existenciasF == QLatin1String("Negativa")) {
        f.stock = 2;
        f.maximumStock = 0.0;
    }
    return f;
}

// This is a plain function that returns a task, so its locals end while the task may still be
// running. The lambda therefore captures copies of items, page and the finished filter.
QCoro::Task<ErpResult<std::vector<Articulo>>> ApiVelnorService::getArticulos(int items, int page,
                                                                             ArticulosFilterWords words) {
    if (m_configs->isEmpty())
        return answered(kArticleSuccess, std::vector<Articulo>{});
    const ArticulosFilter filter = filterFromWords(words);
    return guarded<std::vector<Articulo>>(m_client, kArticleSuccess, [items, page, filter](APIVelnor &client) {
        return client.getArticulos(items, page, filter);
    });
}

// Reads one page of 100 articles with the default filter words. The stores passed in do not narrow
// the request.
QCoro::Task<ErpResult<std::vector<Articulo>>> ApiVelnorService::getArticulosTotal(std::vector<Almacen> almacenes,
                                                                                  int page) {
    Q_UNUSED(almacenes)
    return getArticulos(100, page);
}

QCoro::Task<ErpResult<std::vector<Articulo>>> ApiVelnorService::getDeleteArticulos(int items, int page) {
    if (m_configs->isEmpty())
        return answered(kArticleSuccess, std::vector<Articulo>{});
    return guarded<std::vector<Articulo>>(
        m_client, kArticleSuccess, [items, page](APIVelnor &client) { return client.getDeleteArticulos(items, page); });
}

// No article comes back for an empty settings list, for a failure and for whatever the client
// answers with no value; only the failure changes errorKind.
QCoro::Task<ErpResult<std::optional<Articulo>>> ApiVelnorService::getArticuloByClave(QString clave) {
    if (m_configs->isEmpty())
        return answered(kArticleSuccess, std::optional<Articulo>{});
    return guarded<std::optional<Articulo>>(m_client, kArticleSuccess,
                                            [clave](APIVelnor &client) { return client.getArticuloByClave(clave); });
}

// The outer optional separates no answer from an empty one. A failure or an empty settings list
// leaves result without a value, printed as "null", while an answer without articles holds an
// empty vector, printed as "0".
QCoro::Task<ErpResult<std::optional<std::vector<Articulo>>>>
ApiVelnorService::getArticulosByClaves(QStringList claves) {
    ErpResult<std::optional<std::vector<Articulo>>> out;
    out.error = kArticleSuccess;
    if (!m_configs->isEmpty()) {
        // This local copy keeps the client alive until the coroutine ends, even if the service is
        // destroyed during the await. After that point the method touches no members, which keeps
        // this valid.
        std::shared_ptr<APIVelnor> client = m_client;
        try {
            std::vector<Articulo> list = co_await client->getArticulosByClaves(claves);
            out.result = std::move(list);
        } catch (const VelnorException &e) {
            out.error = e.text();
            out.errorKind = e.kind();
            out.subQuery = e.subQuery();
        } catch (const std::exception &e) {
            out.error = QString::fromUtf8(e.what());
            out.errorKind = ErpErrorKind::other;
        }
    }
    VelnorConsole::print(QStringLiteral("Articulos Velnor: ") +
                         (out.result ? QString::number(out.result->size()) : QStringLiteral("null")));
    co_return out;
}

QCoro::Task<ErpResult<std::vector<Almacen>>> ApiVelnorService::getAlmacenes() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<Almacen>{});
    return guarded<std::vector<Almacen>>(m_client, kListSuccess,
                                         [](APIVelnor &client) { return client.getAlmacenes(); });
}

QCoro::Task<ErpResult<std::vector<Etiqueta>>> ApiVelnorService::getEtiquetas() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<Etiqueta>{});
    return guarded<std::vector<Etiqueta>>(m_client, kListSuccess,
                                          [](APIVelnor &client) { return client.getEtiquetas(); });
}

QCoro::Task<ErpResult<std::vector<Categoria>>> ApiVelnorService::getCategorias() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<Categoria>{});
    return guarded<std::vector<Categoria>>(m_client, kListSuccess,
                                           [](APIVelnor &client) { return client.getCategorias(); });
}

// The client either returns a category or throws, so an empty result without an error means the
// settings list was empty, and one with an error means the reading failed. Unlike in guarded,
// subQuery is not passed on.
QCoro::Task<ErpResult<std::optional<Categoria>>> ApiVelnorService::getCategoriaByClave(QString uuid) {
    ErpResult<std::optional<Categoria>> out;
    if (m_configs->isEmpty())
        co_return out;
    std::shared_ptr<APIVelnor> client = m_client;
    try {
        Categoria categoria = co_await client->getCategoriaByUuid(uuid);
        out.result = std::move(categoria);
    } catch (const VelnorException &e) {
        out.error = e.text();
        out.errorKind = e.kind();
    } catch (const std::exception &e) {
        out.error = QString::fromUtf8(e.what());
        out.errorKind = ErpErrorKind::other;
    }
    co_return out;
}

QCoro::Task<ErpResult<std::vector<Catalogo>>> ApiVelnorService::getDepartments() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<Catalogo>{});
    return guarded<std::vector<Catalogo>>(m_client, kListSuccess,
                                          [](APIVelnor &client) { return client.getDepartaments(); });
}

QCoro::Task<ErpResult<std::vector<ListaPrecio>>> ApiVelnorService::getListasPrecio() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<ListaPrecio>{});
    return guarded<std::vector<ListaPrecio>>(m_client, kListSuccess,
                                             [](APIVelnor &client) { return client.getListaDePrecios(); });
}

QCoro::Task<ErpResult<std::vector<CajaCobro>>> ApiVelnorService::getCajasCobro() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<CajaCobro>{});
    return guarded<std::vector<CajaCobro>>(m_client, kListSuccess,
                                           [](APIVelnor &client) { return client.getCajasCobro(); });
}

QCoro::Task<ErpResult<std::vector<FormaPago>>> ApiVelnorService::getFormasPago() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<FormaPago>{});
    return guarded<std::vector<FormaPago>>(m_client, kListSuccess,
                                           [](APIVelnor &client) { return client.getFormasPago(); });
}

// One call may send several requests, since the client reads the agents page by page. If a later
// page throws, guarded returns an empty list with the error, not the clients read up to then.
QCoro::Task<ErpResult<std::vector<ClienteVM>>> ApiVelnorService::getClientes() {
    if (m_configs->isEmpty())
        return answered(kListSuccess, std::vector<ClienteVM>{});
    return guarded<std::vector<ClienteVM>>(m_client, kListSuccess,
                                           [](APIVelnor &client) { return client.getClientes(); });
}

// Calls the client even when the settings list is empty. A failure is printed and yields an empty
// list, so the caller cannot tell it from a product without images.
QCoro::Task<std::vector<Imagen>> ApiVelnorService::getImagenesProducto(QString clave) {
    std::shared_ptr<APIVelnor> client = m_client;
    std::vector<Imagen> imagenes;
    try {
        imagenes = co_await client->getImagenes(clave);
    } catch (const VelnorException &e) {
        VelnorConsole::print(e.text());
        imagenes.clear();
    } catch (const std::exception &e) {
        VelnorConsole::print(QString::fromUtf8(e.what()));
        imagenes.clear();
    }
    co_return imagenes;
}

} // namespace corvane
