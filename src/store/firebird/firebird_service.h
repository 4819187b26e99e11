#pragma once

#include "core/helpers/base_service.h"
#include "core/settings/configuracion.h"
#include "records/articulo.h"
#include "store/firebird/firebird_bd.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace corvane {

// An (error text, result) pair: the error is absent on success.
template <typename T> struct FirebirdServiceResult {
    std::optional<QString> error;
    std::optional<T> value;

    bool ok() const { return !error.has_value(); }
};

// The Firebird service over one store: connects with the connection preferences, migrates,
// and keeps the settings rows and the company row of the signed-in company and branch.
// The session (BaseService) and the host, path, user, port and stored password preferences
// are read once, when the service is made; a later change reaches the program only through
// a new service. The service does not own the store.
class FirebirdService : public BaseService {
    Q_OBJECT
public:
    explicit FirebirdService(FirebirdBD &store, QObject *parent = nullptr);

    // Deciphers the stored password (read afresh; the stored text itself when it does not
    // decipher), connects and verifies, and migrates the schema after a successful connect.
    // True when connected.
    QCoro::Task<bool> connect();

    // The rows of the service's company and branch. Passes database errors on (FirebirdError).
    QCoro::Task<QList<Configuracion>> getConfiguraciones();
    // Inserts a row without id (or id below 1), else updates it by name, company and branch;
    // then reads it back. ("No se pudo guardar la configuración", none) when nothing was saved.
    QCoro::Task<FirebirdServiceResult<Configuracion>> saveData(Configuracion row);
    // (none, true) when every row was stored, else ("No se pudieron guardar todas las
    // configuraciones", false).
    QCoro::Task<FirebirdServiceResult<bool>> masiveSaveData(QList<Configuracion> rows);
    // The settings row delete (`delete` is a C++ keyword). (none, true), or ("No se pudo
    // eliminar la configuración", false).
    QCoro::Task<FirebirdServiceResult<bool>> deleteData(Configuracion row);
    // Copies rows (each with its own company and branch) into Firebird, overwriting rows of the
    // same name. True when every row was stored, false when not, none on an error.
    QCoro::Task<std::optional<bool>> migrarteConfigsFromSQLite(QList<Configuracion> rows);
    // Creates the "VELNOR" company row of the signed-in user, or refreshes its password, token
    // and token expiry. The store's result; none on an error.
    QCoro::Task<std::optional<bool>> saveInitEmpresa();

    // One page of the company's and branch's articles whose name contains the text; empty on
    // any error.
    QCoro::Task<std::vector<Articulo>> getArticulos(QString nombre, int pageSize, int page);
    // The article with all its stock and price rows; none for an empty key, no row or an error.
    QCoro::Task<std::optional<Articulo>> getArticuloByClave(std::optional<QString> clave, bool eliminado = false);

    // The connection snapshot (the password is not offered).
    QString host() const { return m_host; }
    QString path() const { return m_path; }
    QString user() const { return m_user; }
    QString port() const { return m_port; }
    // Whether a password was stored (its text is not offered).
    bool hasPassword() const { return !m_password.isEmpty(); }

private:
    void toConsole(const QString &text) const;

    FirebirdBD &m_store;
    QString m_host;
    QString m_path;
    QString m_user;
    QString m_password; // as stored (enciphered)
    QString m_port;
};

} // namespace corvane
