/*
 * Keeps the chosen branch and one list holder per search text, filled from the platform service.
 * Asking for a list starts its load once and gives the same holder afterwards, while a reload runs
 * the search again into that holder. A failed search is printed to the debug output and ends as an
 * empty list.
 */
#include "state/platform_branches.h"

#include "core/log/debug_output.h"
#include "core/preferences/preferences.h"
#include "platform/corvane_api_service.h"
#include "state/app_stores.h"

#include <exception>

namespace corvane {

PlatformBranches::PlatformBranches(AppStores &stores, QObject *parent)
    : QObject(parent)
    , m_stores(stores) {}

PlatformBranches::~PlatformBranches() = default;

std::optional<Sucursal> PlatformBranches::selected() {
    // The flag is set even when the stored branch is 0, so the preference is read once and later
    // changes to it do not show here.
    if (!m_selectionRead) {
        m_selectionRead = true;
        const qint64 id = Preferences::sucursalId();
        if (id != 0) {
            Sucursal branch;
            branch.id = id;
            m_selected = branch;
        }
    }
    return m_selected;
}

void PlatformBranches::setSelected(std::optional<Sucursal> branch) {
    // Marks the selection as read, so choosing no branch is not replaced by the stored one at the
    // next call.
    m_selectionRead = true;
    m_selected = std::move(branch);
    emit selectedChanged();
}

AsyncValue<std::vector<Sucursal>> &PlatformBranches::holder(const QString &busqueda, bool &made) {
    auto it = m_lists.find(busqueda);
    made = it == m_lists.end();
    if (made)
        it = m_lists.emplace(busqueda, std::make_unique<AsyncValue<std::vector<Sucursal>>>()).first;
    return *it->second;
}

AsyncValue<std::vector<Sucursal>> &PlatformBranches::sucursales(const QString &busqueda) {
    bool made = false;
    AsyncValue<std::vector<Sucursal>> &list = holder(busqueda, made);
    // The load is not awaited: the caller gets the holder at once, possibly before its list is
    // there.
    if (made)
        list.load(fetch(busqueda));
    return list;
}

QCoro::Task<std::vector<Sucursal>> PlatformBranches::reload(const QString &busqueda) {
    bool made = false;
    AsyncValue<std::vector<Sucursal>> &list = holder(busqueda, made);
    const std::optional<std::vector<Sucursal>> value = co_await list.load(fetch(busqueda));
    co_return value.value_or(std::vector<Sucursal>{});
}

// The search text is taken by value so that it outlives the caller's reference while the service
// is awaited.
QCoro::Task<std::vector<Sucursal>> PlatformBranches::fetch(QString busqueda) {
    // A service per computation, over the stores of the context; it lives until the answer.
    CorvaneApiService service(&m_stores.firebird(), &m_stores.sqlite());
    QString failure;
    try {
        std::optional<std::vector<Sucursal>> found = co_await service.getSucursales(busqueda);
        co_return found.value_or(std::vector<Sucursal>{});
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Error desconocido");
    }
    DebugOutput::print(failure);
    co_return std::vector<Sucursal>{};
}

} // namespace corvane
