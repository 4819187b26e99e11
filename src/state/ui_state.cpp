/*
 * Holds the window's shared state and signals a change only when a setter receives a different
 * value.
 */
#include "state/ui_state.h"

#include "core/preferences/configuration.h"

namespace corvane {

// The selection is copied from the third entry, so m_items must be declared before m_selected and
// hold at least three entries.
UiState::UiState(QObject *parent)
    : QObject(parent)
    , m_useSyncService(Configuration::useSyncService())
    , m_items(defaultSidebarItems())
    , m_selected(m_items.at(2)) {}

void UiState::setUseSyncService(bool on) {
    // Stored before the comparison, so the setting is written even when the mode stays the same.
    Configuration::setUseSyncService(on);
    if (on == m_useSyncService)
        return;
    m_useSyncService = on;
    emit useSyncServiceChanged(on);
}

void UiState::setBlockApp(std::pair<bool, bool> block) {
    if (block == m_blockApp)
        return;
    m_blockApp = block;
    emit blockAppChanged();
}

void UiState::selectPage(int index) {
    if (index < 0 || index >= m_items.size() || m_items.at(index) == m_selected)
        return;
    m_selected = m_items.at(index);
    emit selectedPageChanged();
}

void UiState::setRailExtended(bool extended) {
    if (extended == m_extended)
        return;
    m_extended = extended;
    emit railExtendedChanged(extended);
}

void UiState::navigateToRoute() {
    for (const SidebarItem &item : m_items) {
        if (item.route == QLatin1String("/articulos")) {
            // selectPage takes a list position, so the entry's index must equal its place in
            // m_items.
            selectPage(item.index);
            return;
        }
    }
}

} // namespace corvane
