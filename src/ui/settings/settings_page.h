#pragma once

#include <QList>
#include <QString>
#include <QWidget>

namespace corvane {

class AppContext;
class SelectableButton;

// The configuration page: a header, a strip of tab buttons and the view of the selected tab.
// It opens on "Base de datos"; each switch makes the tab's view afresh, so input that was not
// saved in the previous tab is dropped.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Configuración");
    static inline const QString kDescription =
        QStringLiteral("Administrar la configuración y preferencias de su interfaz y servicios.");

    explicit SettingsPage(AppContext &context, QWidget *parent = nullptr);

    // The tab names in strip order.
    static QStringList tabNames();

    int currentTab() const { return m_current; }
    const QList<SelectableButton *> &tabButtons() const { return m_buttons; }
    // The view of the current tab.
    QWidget *currentView() const { return m_view; }
    // Shows the tab at `index` with a fresh view (as pressing its button does).
    void selectTab(int index);

private:
    QWidget *makeView(int index);

    AppContext &m_context;
    QList<SelectableButton *> m_buttons;
    QWidget *m_contentHolder = nullptr;
    QWidget *m_entry = nullptr;
    QWidget *m_view = nullptr;
    int m_current = 0;
};

} // namespace corvane
