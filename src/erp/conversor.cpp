/*
 * Binds the converter to the shared settings list and reads it afresh on each call, so a changed
 * entry shows in the next conversion.
 */
#include "erp/conversor.h"

#include "core/settings/utils.h"

namespace corvane {

Conversor::Conversor(std::shared_ptr<QList<Config>> configs, APIVelnor &client)
    : m_configs(std::move(configs))
    , m_client(client)
    , m_formasPagoSat(FormaPagoSat::table()) {}

std::optional<qint64> Conversor::firstEmpresaId() const {
    if (!m_configs || m_configs->isEmpty())
        return std::nullopt;
    return m_configs->first().empresaId;
}

// Taken from the first entry alone, like the company; a null or empty list gives none.
std::optional<qint64> Conversor::firstSucursalId() const {
    if (!m_configs || m_configs->isEmpty())
        return std::nullopt;
    return m_configs->first().sucursalId;
}

QString Conversor::setting(const QString &name) const {
    return m_configs ? Utils::getValueByCfg(*m_configs, name) : QString();
}

} // namespace corvane
