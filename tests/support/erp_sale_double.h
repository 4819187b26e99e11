#pragma once

#include "core/json/json.h"
#include "support/erp_double.h"
#include "support/loopback_server.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::test {

// The sale side of the loopback ERP, installed on an ErpDouble: the sale post
// ("sale/v1/sale"), the cancel call ("documents/v1/sale/cancel"), the current user
// ("company/v1/user/self") and the GraphQL fields of the sale conversion (productForSku,
// stockForSku, pricesBySku, agentId, unitList, taxList) and of the consultation
// (generatedV2). Every accepted post is a registration with its own document id and
// series-folio; the double never de-duplicates, so a sale posted twice is registered twice,
// and tests count registrations per order.
class ErpSaleDouble {
public:
    struct Registration {
        QString id;         // "DOC-<n>"
        QString serieFolio; // "VTA-<n>"
        QString uuid;       // the document uuid the client sent
        QString cashRegisterUuid;
        QString comment;
        Json sale; // the posted document as received
        bool cancelled = false;
    };

    // What the next sale posts get instead of the plain 201.
    struct PostFault {
        enum class Kind {
            reply,                // answer `reply`, register nothing
            registerThenReply,    // register, then answer `reply` (5xx, 202, an unreadable 201...)
            registerThenNoAnswer, // register, then never answer (the client's time limit runs out)
            registerThenHangUp,   // register, then close the connection unanswered (outcome unknown at once)
        };
        Kind kind = Kind::reply;
        LoopbackReply reply;
        int times = 1;
    };

    explicit ErpSaleDouble(ErpDouble &erp);

    QList<Registration> registrations() const { return m_registrations; }
    // Registrations whose comment names the order ("Venta Orden: <noOrden> - ...") or equals
    // the given description.
    int registrationsOf(const QString &noOrden) const;
    int postCount() const { return m_postCount; }
    QList<Json> cancelBodies() const { return m_cancelBodies; }

    void addPostFault(const PostFault &fault) { m_postFaults.append(fault); }
    void clearPostFaults() { m_postFaults.clear(); }
    // Cancel calls answer this status (200 by default).
    void setCancelStatus(int status) { m_cancelStatus = status; }
    // The current user's answer (an object) or a failing status.
    void setSelfUser(const Json &user) { m_selfUser = user; }
    void setSelfUserStatus(int status) { m_selfUserStatus = status; }
    int selfUserCount() const { return m_selfUserCount; }
    // A document the ERP holds already (for consult and cancel tests).
    Registration &addDocument(const QString &id, const QString &serieFolio, const QString &uuid,
                              const QString &cashRegisterUuid, bool cancelled = false);

    // Units served by unitList ("un-pza" PZA, "un-kg" KG, "un-caja" CJA).
    Json units;

    static Json standardSelfUser();

private:
    LoopbackReply handlePost(const RecordedRequest &request);
    LoopbackReply handleCancel(const RecordedRequest &request);
    LoopbackReply handleSelfUser(const RecordedRequest &request);
    Registration &registerSale(const Json &sale);
    void installFields();

    ErpDouble &m_erp;
    QList<Registration> m_registrations;
    QList<PostFault> m_postFaults;
    QList<Json> m_cancelBodies;
    int m_postCount = 0;
    int m_serial = 0;
    int m_cancelStatus = 200;
    Json m_selfUser;
    int m_selfUserStatus = 200;
    int m_selfUserCount = 0;
};

} // namespace corvane::test
