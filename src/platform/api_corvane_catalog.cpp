// The catalogue endpoints of APICorvane: one transport call each, then the write rule or the
// lookup rule.
#include "platform/api_corvane.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/net/http_request.h"
#include "records/json_read.h"

#include <exception>

namespace corvane {

namespace {

const QString kDiagnosticName = QStringLiteral("Error inesperado");

QString num(qint64 value) {
    return QString::number(value);
}

// Only shows the failure; the caller still has to rethrow it.
void diagnose(const std::exception_ptr &failure) {
    DebugOutput::diagnostic(kDiagnosticName, kDiagnosticName, 1000, failureText(failure));
}

// An answer whose body the write does not read.
bool accepted(const QString &) {
    return true;
}

// The write rule: one request, its answer read by `read` (held by reference: the caller keeps
// it), then the 1 s pause whatever the outcome. A failed result, or a status other than 200
// and `alsoAccepted`, is the operation's APICorvaneException; every failure is rethrown
// after the pause.
template <typename T, typename Read>
QCoro::Task<T> writeCall(APICorvane &api, QString path, std::optional<QString> body, QString method, QString metodo,
                         int alsoAccepted, const Read &read) {
    // co_await is not allowed inside a handler, so the exception is stored here, the pause runs
    // after the try block, and the rethrow comes last.
    std::exception_ptr failure;
    T value{};
    try {
        const ApiResult result = co_await api.getResponseCorvane(path, body, false, method);
        // The transport counts 200 to 300 as success, but a write is stricter. With alsoAccepted
        // at 201, an answer of 200 or 201 passes, while 202 or 204 raises the operation's
        // exception even though status is true.
        if (!result.status || (result.code != 200 && result.code != alsoAccepted))
            throw APICorvane::createException(metodo, result);
        // A reader that throws makes the whole call fail, although the platform has already
        // accepted the write. A caller that repeats the call therefore sends the same write again.
        value = read(result.text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await APICorvane::sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

// The lookup rule: the answer for 200, none for 204 or the not-found text, else throws.
QCoro::Task<std::optional<ApiResult>> lookupAnswer(APICorvane &api, QString path, QString notFoundText,
                                                   QString metodo) {
    ApiResult result = co_await api.getResponseCorvane(path);
    // The decision rests on the code, not on the status flag: a 206 counts as success for the
    // transport, yet here it goes on to the text check and then throws.
    if (result.code == 200)
        co_return result;
    if (result.code == 204)
        co_return std::nullopt;
    // The answer is lower-cased but the searched text is not, so callers must pass it in lower
    // case. The match applies to every code that gets this far, so a 404 or a 500 carrying the
    // text both mean "none".
    if (result.text.toLower().contains(notFoundText))
        co_return std::nullopt;
    throw APICorvane::createException(metodo, result);
}

// What a lookup does after its call: show a failure as a diagnostic before rethrowing it, or
// pause 1 s whatever the outcome.
enum class AfterLookup { diagnoseFailure, pause };

// One lookup, its text read by `read`, or its value by `readValue` when the transport already
// decoded the text (the same reading without decoding it a second time).
template <typename T, typename Read>
QCoro::Task<std::optional<T>> lookup(APICorvane &api, QString path, QString notFoundText, QString metodo,
                                     AfterLookup after, const Read &read, T (*readValue)(const Json &) = nullptr) {
    // Stored instead of handled in the catch, because the pause needs co_await, which a handler
    // cannot contain.
    std::exception_ptr failure;
    std::optional<T> found;
    try {
        const std::optional<ApiResult> answer = co_await lookupAnswer(api, path, notFoundText, metodo);
        // The decoded value is used only when the transport supplied one and the caller passed a
        // reader for it; otherwise the text is parsed. When there is no answer, neither branch
        // runs and found stays empty.
        if (answer && answer->value && readValue)
            found = readValue(*answer->value);
        else if (answer)
            found = read(answer->text);
    } catch (...) {
        failure = std::current_exception();
    }
    // The two modes exclude each other: a lookup that pauses rethrows its failure without showing
    // a diagnostic, and one that diagnoses does not pause.
    if (after == AfterLookup::pause)
        co_await APICorvane::sleep();
    else if (failure)
        diagnose(failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return found;
}

// articuloFromJson of a decoded text.
Articulo articuloFromValue(const Json &value) {
    // Checks the kind of the value first, so that an array or a plain text is rejected before its
    // members are read.
    requireObject(value);
    return Articulo::fromJson(value);
}

QString methodFor(bool update) {
    return update ? QStringLiteral("PUT") : QStringLiteral("POST");
}

} // namespace

// ---- Writes ----------------------------------------------------------------------------

QCoro::Task<bool> APICorvane::addArticuloSimple(ArticuloSimple articulo) {
    // The record is a by-value copy, so stamping it leaves the caller's record unchanged and
    // overwrites any company or branch it came with.
    articulo.empresaId = m_config.empresaId;
    articulo.sucursalId = m_config.sucursalId;
    const QString key = articulo.clave.value_or(QStringLiteral("null"));
    // The answer is parsed for its log line, so an unreadable body fails the call. The lambda is a
    // named local because writeCall keeps only a reference to its reader across suspensions; this
    // coroutine's frame holds it until the await ends.
    const auto logSynced = [key](const QString &text) {
        const Articulo answer = articuloFromJson(text);
        logInfo(QStringLiteral("ARTÍCULO SINCRONIZADO A CORVANE: ") + answer.clave.value_or(QStringLiteral("null")),
                QStringLiteral("DesktopSyncService"), key);
        return true;
    };
    const QString path = QStringLiteral("Articulos/ActualizarPrecioExistenciaByClave?erp=VELNOR&descarga=false"
                                        "&crearNoExistentes=true&autoAsignarBySKU=true");
    // True is the only value that comes back: a refusal or a failed reading leaves as an
    // exception.
    const bool answer = co_await writeCall<bool>(*this, path, articuloSimpleToJson(articulo), QStringLiteral("PUT"),
                                                 QStringLiteral("ARTICULO"), 201, logSynced);
    co_return answer;
}

QCoro::Task<bool> APICorvane::deleteArticulo(qint64 articuloId) {
    const QString path = QStringLiteral("Articulos?articulo_id=") + num(articuloId);
    // The second accepted code is 204 here instead of 201, so a 201 answer to a delete raises the
    // exception.
    const bool answer = co_await writeCall<bool>(*this, path, std::nullopt, QStringLiteral("DELETE"),
                                                 QStringLiteral("ARTICULO"), 204, accepted);
    co_return answer;
}

QCoro::Task<Articulo> APICorvane::saveArticulo(Articulo articulo) {
    articulo.empresaId = m_config.empresaId;
    articulo.sucursalId = m_config.sucursalId;
    const QString path = QStringLiteral("Articulos?sucursal_Id=") + num(m_config.sucursalId) +
                         QStringLiteral("&descarga=false&conDetalle=true&autoAsignarBySKU=true");
    // The id's value decides, not just its presence: a missing id or an id of 0 gives POST, and 7
    // gives PUT.
    const Articulo answer =
        co_await writeCall<Articulo>(*this, path, articuloToJson(articulo), methodFor(articulo.id && *articulo.id >= 1),
                                     QStringLiteral("ARTICULO"), 201, articuloFromJson);
    co_return answer;
}

QCoro::Task<ImpuestoArticulo> APICorvane::saveImpuestoArticulo(ImpuestoArticulo impuesto) {
    // Here the presence of an id is enough, so an id of 0 gives PUT, unlike in saveArticulo. No
    // company or branch is stamped; the record goes out as the caller filled it.
    const ImpuestoArticulo answer = co_await writeCall<ImpuestoArticulo>(
        *this, QStringLiteral("ImpuestosArticulos"), impuestoArticuloToJson(impuesto),
        methodFor(impuesto.id.has_value()), QStringLiteral("IMPUESTO_ARTICULO"), 201, impuestoArticuloFromJson);
    co_return answer;
}

QCoro::Task<bool> APICorvane::saveComponentesArticulo(std::vector<ComponenteArticulo> componentes, qint64 articuloId) {
    const QString path = QStringLiteral("Articulos/ComponentesPaquete?articulo_id=") + num(articuloId);
    // The method is POST whether or not components existed before, and the package is named only
    // by the query. The answer's body is not read, so an accepted status alone gives true.
    const bool answer =
        co_await writeCall<bool>(*this, path, componentesArticuloToJson(componentes), QStringLiteral("POST"),
                                 QStringLiteral("COMPONENTES_ARTICULO"), 201, accepted);
    co_return answer;
}

QCoro::Task<Etiqueta> APICorvane::saveEtiqueta(Etiqueta etiqueta) {
    // Only the branch is written into the record; the company travels in the query.
    etiqueta.sucursalId = m_config.sucursalId;
    const QString path = QStringLiteral("Categorias/Etiqueta?empresa_id=") + num(m_config.empresaId);
    const Etiqueta answer =
        co_await writeCall<Etiqueta>(*this, path, etiquetaToJson(etiqueta), methodFor(etiqueta.id.has_value()),
                                     QStringLiteral("ETIQUETA"), 201, etiquetaFromJson);
    co_return answer;
}

QCoro::Task<Categoria> APICorvane::saveCategoria(Categoria categoria) {
    // The branch in the caller's record is replaced by the session's, as for labels.
    categoria.sucursalId = m_config.sucursalId;
    const QString path = QStringLiteral("Categorias?empresa_id=") + num(m_config.empresaId);
    const Categoria answer =
        co_await writeCall<Categoria>(*this, path, categoriaToJson(categoria), methodFor(categoria.id.has_value()),
                                      QStringLiteral("CATEGORIA"), 201, categoriaFromJson);
    co_return answer;
}

// ---- Lookups ---------------------------------------------------------------------------

QCoro::Task<std::optional<Articulo>> APICorvane::getArticulo(QString clave) {
    // The key is encoded because a character such as "&" in "A&B" would otherwise end the
    // parameter and start another.
    const QString path = QStringLiteral("Articulos?clave=") + encodeQueryValue(clave) +
                         QStringLiteral("&sucursal_id=") + num(m_config.sucursalId) +
                         QStringLiteral("&conDetalle=true");
    // Both readers are passed: articuloFromValue serves an answer the transport has already
    // decoded, articuloFromJson one that is still text.
    std::optional<Articulo> answer =
        co_await lookup<Articulo>(*this, path, QStringLiteral("articulo no encontrado"), QStringLiteral("ARTICULO"),
                                  AfterLookup::diagnoseFailure, articuloFromJson, articuloFromValue);
    co_return answer;
}

QCoro::Task<std::optional<Etiqueta>> APICorvane::getEtiqueta(QString clave) {
    const QString path = QStringLiteral("Categorias/Etiqueta?sucursal_Id=") + num(m_config.sucursalId) +
                         QStringLiteral("&clave_etiqueta=") + encodeQueryValue(clave);
    // No value reader is passed, so the label is parsed from the answer's text even when the
    // transport decoded it.
    const std::optional<Etiqueta> answer =
        co_await lookup<Etiqueta>(*this, path, QStringLiteral("etiqueta no encontrada"), QStringLiteral("ETIQUETA"),
                                  AfterLookup::diagnoseFailure, etiquetaFromJson);
    co_return answer;
}

QCoro::Task<std::optional<Categoria>> APICorvane::getCategoria(QString clave) {
    const QString path = QStringLiteral("Categorias/GetByClave?clave=") + encodeQueryValue(clave) +
                         QStringLiteral("&sucursal_Id=") + num(m_config.sucursalId);
    // An empty result means the platform has no such category; a refusal or an unreadable answer
    // is shown as a diagnostic and thrown.
    const std::optional<Categoria> answer =
        co_await lookup<Categoria>(*this, path, QStringLiteral("categoria no encontrada"), QStringLiteral("CATEGORIA"),
                                   AfterLookup::diagnoseFailure, categoriaFromJson);
    co_return answer;
}

QCoro::Task<std::optional<std::vector<TipoImpuesto>>> APICorvane::getTipoImpuesto() {
    // One request with fixed paging values is made, and no further page is asked for. An empty
    // optional stands for "not found", which differs from a list without entries.
    const std::optional<std::vector<TipoImpuesto>> answer = co_await lookup<std::vector<TipoImpuesto>>(
        *this, QStringLiteral("TiposImpuestos/GetList?paginas=1&totalXpagina=1000"),
        QStringLiteral("no se encontro el tipo de impuesto"), QStringLiteral("TIPO_IMPUESTO"), AfterLookup::pause,
        tiposImpuestoFromJson);
    co_return answer;
}

QCoro::Task<std::optional<std::vector<Sucursal>>> APICorvane::getSucursales(QString busqueda) {
    QString path = QStringLiteral("Sucursales/GetListSucursales?paginas=0&totalXpagina=1000");
    if (!busqueda.isEmpty())
        path += QStringLiteral("&busqueda=") + encodeQueryValue(busqueda);
    // The optional is empty for 204 or the not-found text, so callers must test it before using
    // the list.
    const std::optional<std::vector<Sucursal>> answer = co_await lookup<std::vector<Sucursal>>(
        *this, path, QStringLiteral("no se encontro la conexion"), QStringLiteral("SUCURSALES"),
        AfterLookup::diagnoseFailure, sucursalesFromJson);
    co_return answer;
}

QCoro::Task<std::vector<ComponenteArticulo>> APICorvane::getComponentesArticulo(qint64 articuloId) {
    // This reader does not go through lookup: it returns a plain list and knows no not-found text,
    // so an answer with such a text and a code other than 200 or 204 throws.
    std::exception_ptr failure;
    std::vector<ComponenteArticulo> found;
    try {
        const ApiResult result = co_await getResponseCorvane(
            QStringLiteral("Articulos/ComponentesByPaquete?articulo_id=") + num(articuloId));
        if (result.code == 200)
            found = componentesArticuloFromJson(result.text);
        else if (result.code != 204)
            throw createException(QStringLiteral("COMPONENTES_ARTICULO"), result);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pause comes before the rethrow, so a failed call is followed by the same wait as a
    // successful one.
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return found;
}

} // namespace corvane
