// The catalogue endpoints of APICorvane: one transport call each, then the write rule or the
// lookup rule.
#include "platform/api_corvane.h"

#include "core/helpers/failure.h"
#include "core/log/app_logger.h"
#include "core/log/debug_output.h"
#include "core/net/http_request.h"

#include <exception>
#include <initializer_list>

namespace corvane {

namespace {

const QString kDiagnosticName = QStringLiteral("Error inesperado");

QString num(qint64 value) {
    return QString::number(value);
}

// Write rule: a failed result, or a status other than the accepted ones, is the operation's
// APICorvaneException.
void requireWriteAnswer(const ApiResult &result, const QString &metodo, std::initializer_list<int> accepted) {
    if (!result.status)
        throw APICorvane::createException(metodo, result);
    for (int code : accepted)
        if (result.code == code)
            return;
    throw APICorvane::createException(metodo, result);
}

void diagnose(const std::exception_ptr &failure) {
    DebugOutput::diagnostic(kDiagnosticName, kDiagnosticName, 1000, failureText(failure));
}

} // namespace

// ---- Writes ----------------------------------------------------------------------------

QCoro::Task<bool> APICorvane::addArticuloSimple(ArticuloSimple articulo) {
    std::exception_ptr failure;
    try {
        articulo.empresaId = m_config.empresaId;
        articulo.sucursalId = m_config.sucursalId;
        const QString path = QStringLiteral("Articulos/ActualizarPrecioExistenciaByClave?erp=VELNOR&descarga=false"
                                            "&crearNoExistentes=true&autoAsignarBySKU=true");
        const ApiResult result =
            co_await getResponseCorvane(path, articuloSimpleToJson(articulo), false, QStringLiteral("PUT"));
        requireWriteAnswer(result, QStringLiteral("ARTICULO"), {200, 201});
        const Articulo answer = articuloFromJson(result.text);
        logInfo(QStringLiteral("ARTÍCULO SINCRONIZADO A CORVANE: ") + answer.clave.value_or(QStringLiteral("null")),
                QStringLiteral("DesktopSyncService"), articulo.clave.value_or(QStringLiteral("null")));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<bool> APICorvane::deleteArticulo(qint64 articuloId) {
    std::exception_ptr failure;
    try {
        const ApiResult result = co_await getResponseCorvane(QStringLiteral("Articulos?articulo_id=") + num(articuloId),
                                                             std::nullopt, false, QStringLiteral("DELETE"));
        requireWriteAnswer(result, QStringLiteral("ARTICULO"), {200, 204});
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<Articulo> APICorvane::saveArticulo(Articulo articulo) {
    std::exception_ptr failure;
    Articulo saved;
    try {
        articulo.empresaId = m_config.empresaId;
        articulo.sucursalId = m_config.sucursalId;
        const bool update = articulo.id && *articulo.id >= 1;
        const QString method = update ? QStringLiteral("PUT") : QStringLiteral("POST");
        const QString path = QStringLiteral("Articulos?sucursal_Id=") + num(m_config.sucursalId) +
                             QStringLiteral("&descarga=false&conDetalle=true&autoAsignarBySKU=true");
        const ApiResult result = co_await getResponseCorvane(path, articuloToJson(articulo), false, method);
        requireWriteAnswer(result, QStringLiteral("ARTICULO"), {200, 201});
        saved = articuloFromJson(result.text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

QCoro::Task<ImpuestoArticulo> APICorvane::saveImpuestoArticulo(ImpuestoArticulo impuesto) {
    std::exception_ptr failure;
    ImpuestoArticulo saved;
    try {
        const QString method = impuesto.id ? QStringLiteral("PUT") : QStringLiteral("POST");
        const ApiResult result = co_await getResponseCorvane(QStringLiteral("ImpuestosArticulos"),
                                                             impuestoArticuloToJson(impuesto), false, method);
        requireWriteAnswer(result, QStringLiteral("IMPUESTO_ARTICULO"), {200, 201});
        saved = impuestoArticuloFromJson(result.text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

QCoro::Task<bool> APICorvane::saveComponentesArticulo(std::vector<ComponenteArticulo> componentes, qint64 articuloId) {
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("Articulos/ComponentesPaquete?articulo_id=") + num(articuloId);
        const ApiResult result =
            co_await getResponseCorvane(path, componentesArticuloToJson(componentes), false, QStringLiteral("POST"));
        requireWriteAnswer(result, QStringLiteral("COMPONENTES_ARTICULO"), {200, 201});
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<Etiqueta> APICorvane::saveEtiqueta(Etiqueta etiqueta) {
    std::exception_ptr failure;
    Etiqueta saved;
    try {
        etiqueta.sucursalId = m_config.sucursalId;
        const QString method = etiqueta.id ? QStringLiteral("PUT") : QStringLiteral("POST");
        const QString path = QStringLiteral("Categorias/Etiqueta?empresa_id=") + num(m_config.empresaId);
        const ApiResult result = co_await getResponseCorvane(path, etiquetaToJson(etiqueta), false, method);
        requireWriteAnswer(result, QStringLiteral("ETIQUETA"), {200, 201});
        saved = etiquetaFromJson(result.text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

QCoro::Task<Categoria> APICorvane::saveCategoria(Categoria categoria) {
    std::exception_ptr failure;
    Categoria saved;
    try {
        categoria.sucursalId = m_config.sucursalId;
        const QString method = categoria.id ? QStringLiteral("PUT") : QStringLiteral("POST");
        const QString path = QStringLiteral("Categorias?empresa_id=") + num(m_config.empresaId);
        const ApiResult result = co_await getResponseCorvane(path, categoriaToJson(categoria), false, method);
        requireWriteAnswer(result, QStringLiteral("CATEGORIA"), {200, 201});
        saved = categoriaFromJson(result.text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

// ---- Lookups ---------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> APICorvane::lookupText(QString path, QString notFoundText, QString metodo) {
    const ApiResult result = co_await getResponseCorvane(path);
    if (result.code == 200)
        co_return result.text;
    if (result.code == 204)
        co_return std::nullopt;
    if (result.text.toLower().contains(notFoundText))
        co_return std::nullopt;
    throw createException(metodo, result);
}

QCoro::Task<std::optional<Articulo>> APICorvane::getArticulo(QString clave) {
    std::exception_ptr failure;
    std::optional<Articulo> found;
    try {
        const QString path = QStringLiteral("Articulos?clave=") + encodeQueryValue(clave) +
                             QStringLiteral("&sucursal_id=") + num(m_config.sucursalId) +
                             QStringLiteral("&conDetalle=true");
        const std::optional<QString> text =
            co_await lookupText(path, QStringLiteral("articulo no encontrado"), QStringLiteral("ARTICULO"));
        if (text)
            found = articuloFromJson(*text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diagnose(failure);
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<std::optional<Etiqueta>> APICorvane::getEtiqueta(QString clave) {
    std::exception_ptr failure;
    std::optional<Etiqueta> found;
    try {
        const QString path = QStringLiteral("Categorias/Etiqueta?sucursal_Id=") + num(m_config.sucursalId) +
                             QStringLiteral("&clave_etiqueta=") + encodeQueryValue(clave);
        const std::optional<QString> text =
            co_await lookupText(path, QStringLiteral("etiqueta no encontrada"), QStringLiteral("ETIQUETA"));
        if (text)
            found = etiquetaFromJson(*text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diagnose(failure);
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<std::optional<Categoria>> APICorvane::getCategoria(QString clave) {
    std::exception_ptr failure;
    std::optional<Categoria> found;
    try {
        const QString path = QStringLiteral("Categorias/GetByClave?clave=") + encodeQueryValue(clave) +
                             QStringLiteral("&sucursal_Id=") + num(m_config.sucursalId);
        const std::optional<QString> text =
            co_await lookupText(path, QStringLiteral("categoria no encontrada"), QStringLiteral("CATEGORIA"));
        if (text)
            found = categoriaFromJson(*text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diagnose(failure);
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<std::optional<std::vector<TipoImpuesto>>> APICorvane::getTipoImpuesto() {
    std::exception_ptr failure;
    std::optional<std::vector<TipoImpuesto>> found;
    try {
        const std::optional<QString> text =
            co_await lookupText(QStringLiteral("TiposImpuestos/GetList?paginas=1&totalXpagina=1000"),
                                QStringLiteral("no se encontro el tipo de impuesto"), QStringLiteral("TIPO_IMPUESTO"));
        if (text)
            found = tiposImpuestoFromJson(*text);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return found;
}

QCoro::Task<std::optional<std::vector<Sucursal>>> APICorvane::getSucursales(QString busqueda) {
    std::exception_ptr failure;
    std::optional<std::vector<Sucursal>> found;
    try {
        QString path = QStringLiteral("Sucursales/GetListSucursales?paginas=0&totalXpagina=1000");
        if (!busqueda.isEmpty())
            path += QStringLiteral("&busqueda=") + encodeQueryValue(busqueda);
        const std::optional<QString> text =
            co_await lookupText(path, QStringLiteral("no se encontro la conexion"), QStringLiteral("SUCURSALES"));
        if (text)
            found = sucursalesFromJson(*text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diagnose(failure);
        std::rethrow_exception(failure);
    }
    co_return found;
}

QCoro::Task<std::vector<ComponenteArticulo>> APICorvane::getComponentesArticulo(qint64 articuloId) {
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
    co_await sleep();
    if (failure)
        std::rethrow_exception(failure);
    co_return found;
}

} // namespace corvane
