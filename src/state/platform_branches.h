#pragma once

#include "records/sucursal.h"
#include "state/async_value.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class AppStores;

// The branches of the platform account: the list found for a search text (kept per text) and
// the branch chosen on the platform tab.
class PlatformBranches : public QObject {
    Q_OBJECT

public:
    explicit PlatformBranches(AppStores &stores, QObject *parent = nullptr);
    ~PlatformBranches() override;

    // The chosen branch. Until set, it is the signed-in branch as read at the first call: nothing
    // for branch 0, else a branch with that id and nothing else.
    std::optional<Sucursal> selected();
    void setSelected(std::optional<Sucursal> branch);

    // The holder of the list for a search text; the first call starts its load.
    AsyncValue<std::vector<Sucursal>> &sucursales(const QString &busqueda);
    // Loads the list for a search text again and gives it.
    QCoro::Task<std::vector<Sucursal>> reload(const QString &busqueda);

signals:
    void selectedChanged();

private:
    QCoro::Task<std::vector<Sucursal>> fetch(QString busqueda);
    AsyncValue<std::vector<Sucursal>> &holder(const QString &busqueda, bool &made);

    AppStores &m_stores;
    bool m_selectionRead = false;
    std::optional<Sucursal> m_selected;
    std::map<QString, std::unique_ptr<AsyncValue<std::vector<Sucursal>>>> m_lists;
};

} // namespace corvane
