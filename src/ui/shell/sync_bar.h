#pragma once

#include "state/sync_bar_model.h"

#include <QWidget>

class QHBoxLayout;

namespace corvane {

class AppContext;
class KitButton;
class SyncBarActions;

// The synchronisation bar under every page: a card titled "Notificaciones de procesos o
// tareas" with the periodic article and sales switches and their logs (in-app mode), or the
// start and stop of the external sync service and its log (service mode). Redraws whenever the
// ERP service, the settings rows, the operating mode, the service state or a running action
// changes.
class SyncBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCardHeight = 70;

    explicit SyncBar(AppContext &context, QWidget *parent = nullptr);

    // Narrow pages (below 768) show the in-app switches as icons only.
    void setNarrow(bool narrow);
    bool isNarrow() const { return m_narrow; }

    const SyncBarView &view() const { return m_view; }
    SyncBarActions &actions() { return *m_actions; }
    // The drawn buttons of a group (toggle, log), or null.
    KitButton *toggleButton(int group) const;
    KitButton *logButton(int group) const;

signals:
    // A log button was pressed.
    void logRequested(const corvane::LogViewRequest &request);
    // The bar was drawn again.
    void rebuilt();

private:
    SyncBarInputs inputs() const;
    void scheduleRebuild();
    void rebuild();
    QWidget *buildCard();
    QWidget *buildControls();
    KitButton *buildButton(const SyncBarButton &button);
    void run(const SyncBarButton &button);
    // Opens the live log viewer on what the button names.
    void openLog(const LogViewRequest &request);

    AppContext &m_context;
    SyncBarActions *m_actions;
    QHBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    QList<std::pair<KitButton *, KitButton *>> m_buttons;
    SyncBarView m_view;
    bool m_narrow = false;
    bool m_rebuildQueued = false;
};

} // namespace corvane
