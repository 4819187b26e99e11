#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace corvane {

// The company of a platform user: fiscal identity and invoicing settings. `rutaCert`,
// `rutaKey` and `clave` (and their `...Fiel` twins) describe the company's two invoicing
// certificates; the program passes them through unchanged and never shows the key texts.
struct EmpresaCV {
    std::optional<qint64> id{};
    std::optional<QString> rutaCert{};
    std::optional<QString> rutaKey{};
    std::optional<QString> clave{};
    std::optional<QString> rutaCertFiel{};
    std::optional<QString> rutaKeyFiel{};
    std::optional<QString> claveFiel{};
    std::optional<QString> rfc{};
    std::optional<QString> nombre{};
    std::optional<QString> regimenFiscal{};
    std::optional<QString> estatus{};
    std::optional<QString> urlPersonalizada{};
    // Kept as the text received.
    std::optional<QString> fechaRegistro{};
    std::optional<QString> mensajePostVenta{};
    std::optional<QString> tipoPersona{};
    std::optional<QString> nombreFiscal{};
    std::optional<QString> nombreComercial{};
    std::optional<QString> giroOcupacion{};
    std::optional<qint64> tamanioEmpresa{};
    std::optional<bool> facturacionMes{};
    std::optional<qint64> facturacionDias{};
    std::optional<QString> baseDatos{};

    // Throws JsonReadError for a member of the wrong kind.
    static EmpresaCV fromJson(const Json &json);
    // The twenty-two keys in wire order, nulls dropped. Holds the key texts: a body for
    // the platform, never a log line.
    Json toJson() const;
    // The writer's object with the key texts ("clave", "clave_Fiel") shown as "***".
    Json toRedactedJson() const;
    // Text form for logs and debugging: the compact redacted object.
    QString toString() const;
};

// JSON text of one object; throws JsonReadError for text that is not one.
EmpresaCV empresaCVFromJson(const QString &text);

} // namespace corvane
