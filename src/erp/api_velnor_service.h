#pragma once

#include "core/settings/config.h"
#include "core/settings/configuracion.h"
#include "erp/api_velnor.h"
#include "erp/erp_result.h"
#include "records/almacen.h"
#include "records/articulo.h"
#include "records/caja_cobro.h"
#include "records/catalogo.h"
#include "records/categoria.h"
#include "records/cliente_vm.h"
#include "records/etiqueta.h"
#include "records/forma_pago.h"
#include "records/imagen.h"
#include "records/lista_precio.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// The filter words of the article screens ("Todos", "Si", "No", "Negativa", "Conflicto").
struct ArticulosFilterWords {
    QString categoria;
    QString departamento;
    QString description;
    QString favoriteF = QStringLiteral("Todos");
    QString granelF = QStringLiteral("Todos");
    QString disponibleF = QStringLiteral("Todos");
    QString existenciasF = QStringLiteral("Todos");
};

// The face of the ERP client towards the engines, providers and screens. No operation throws:
// each gives an ErpResult whose error is "" (article operations) or absent (list operations)
// on success. Without settings entries every operation answers at once without a request.
//
// The facade shares its settings list with its client (a renewed token is written into it and
// handed to the token saver). An operation keeps the client alive until it ends, so the owner
// may drop or replace the facade while operations are in flight (the ERP settings provider does
// so when the saver stores the renewed token).
class ApiVelnorService {
public:
    ApiVelnorService(SharedConfigs configs, QList<Configuracion> rows, TokenSaver tokenSaver = {},
                     std::optional<VelnorEndpoints> endpoints = std::nullopt);
    ApiVelnorService(QList<Config> configs, QList<Configuracion> rows, TokenSaver tokenSaver = {},
                     std::optional<VelnorEndpoints> endpoints = std::nullopt);

    const SharedConfigs &configs() const { return m_configs; }
    const QList<Configuracion> &rows() const { return m_rows; }
    const std::shared_ptr<APIVelnor> &client() const { return m_client; }

    // True when the rows hold one named exactly "EMAIL" and one named exactly "PASSWORD".
    bool withCredentials() const;

    // The filter words turned into the product list's arguments (warehouse "0").
    static ArticulosFilter filterFromWords(const ArticulosFilterWords &words);

    // Article operations.
    QCoro::Task<ErpResult<std::vector<Articulo>>> getArticulos(int items, int page, ArticulosFilterWords words = {});
    QCoro::Task<ErpResult<std::vector<Articulo>>> getArticulosTotal(std::vector<Almacen> almacenes, int page);
    QCoro::Task<ErpResult<std::vector<Articulo>>> getDeleteArticulos(int items, int page);
    QCoro::Task<ErpResult<std::optional<Articulo>>> getArticuloByClave(QString clave);
    QCoro::Task<ErpResult<std::optional<std::vector<Articulo>>>> getArticulosByClaves(QStringList claves);

    // List operations.
    QCoro::Task<ErpResult<std::vector<Almacen>>> getAlmacenes();
    QCoro::Task<ErpResult<std::vector<Etiqueta>>> getEtiquetas();
    QCoro::Task<ErpResult<std::vector<Categoria>>> getCategorias();
    QCoro::Task<ErpResult<std::optional<Categoria>>> getCategoriaByClave(QString uuid);
    QCoro::Task<ErpResult<std::vector<Catalogo>>> getDepartments();
    QCoro::Task<ErpResult<std::vector<ListaPrecio>>> getListasPrecio();
    QCoro::Task<ErpResult<std::vector<CajaCobro>>> getCajasCobro();
    QCoro::Task<ErpResult<std::vector<FormaPago>>> getFormasPago();
    QCoro::Task<ErpResult<std::vector<ClienteVM>>> getClientes();

    // The product's images; an empty list on any failure (written to the console).
    QCoro::Task<std::vector<Imagen>> getImagenesProducto(QString clave);

private:
    SharedConfigs m_configs;
    QList<Configuracion> m_rows;
    std::shared_ptr<APIVelnor> m_client;
};

} // namespace corvane
