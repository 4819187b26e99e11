#pragma once

#include "state/sidebar_item.h"

#include <QList>
#include <QObject>

#include <utility>

namespace corvane {

// The small shared state of the window: the operating mode, the application block while a
// system file dialog is open, and the navigation rail (entries, selection, extension).
class UiState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool useSyncService READ useSyncService WRITE setUseSyncService NOTIFY useSyncServiceChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedPageChanged)
    Q_PROPERTY(bool railExtended READ railExtended WRITE setRailExtended NOTIFY railExtendedChanged)

public:
    // The operating mode starts as stored (Configuration.useSyncService).
    explicit UiState(QObject *parent = nullptr);

    // True: the Firebird store and the external sync service; false: SQLite and the program's
    // own timers. The setter also stores the setting.
    bool useSyncService() const { return m_useSyncService; }
    void setUseSyncService(bool on);

    // (blocked, dismissible block); (true, false) while a system file dialog is open.
    std::pair<bool, bool> blockApp() const { return m_blockApp; }
    void setBlockApp(std::pair<bool, bool> block);

    const QList<SidebarItem> &sidebarItems() const { return m_items; }
    int selectedIndex() const { return m_selected.index; }
    const SidebarItem &selectedPage() const { return m_selected; }
    // Selects the entry at `index` (an index outside the rail changes nothing).
    void selectPage(int index);
    bool railExtended() const { return m_extended; }
    void setRailExtended(bool extended);
    // Brings the user to the articles page.
    void navigateToRoute();

signals:
    void useSyncServiceChanged(bool on);
    void blockAppChanged();
    void selectedPageChanged();
    void railExtendedChanged(bool extended);

private:
    bool m_useSyncService = false;
    std::pair<bool, bool> m_blockApp{false, false};
    QList<SidebarItem> m_items;
    SidebarItem m_selected;
    bool m_extended = true;
};

} // namespace corvane
