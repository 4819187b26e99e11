/*
 * Maps an error kind to its Spanish log label through one switch; the kind other, and a value
 * outside the enumeration, reach the final return.
 */
#include "erp/velnor_error.h"

namespace corvane {

QString erpErrorKindName(ErpErrorKind kind) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a newly added kind.
    switch (kind) {
    case ErpErrorKind::none:
        return QStringLiteral("sin error");
    case ErpErrorKind::noToken:
        return QStringLiteral("sin token");
    case ErpErrorKind::transport:
        return QStringLiteral("falla de conexión");
    case ErpErrorKind::connectionLost:
        return QStringLiteral("conexión perdida tras enviar");
    case ErpErrorKind::timeout:
        return QStringLiteral("tiempo agotado");
    case ErpErrorKind::httpStatus:
        return QStringLiteral("código HTTP de falla");
    case ErpErrorKind::graphqlErrors:
        return QStringLiteral("errores GraphQL");
    case ErpErrorKind::emptyData:
        return QStringLiteral("respuesta vacía");
    case ErpErrorKind::badAnswer:
        return QStringLiteral("respuesta ilegible");
    case ErpErrorKind::other:
        break;
    }
    return QStringLiteral("otro");
}

} // namespace corvane
