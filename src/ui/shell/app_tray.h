#pragma once

#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace corvane {

// The tray icon of the signed-in program, tooltip "Corvane Local": a left click shows the
// window, the context menu holds "Mostrar app" and "Salir".
class AppTray : public QObject {
    Q_OBJECT

public:
    static inline const QString kTooltip = QStringLiteral("Corvane Local");
    static inline const QString kShow = QStringLiteral("Mostrar app");
    static inline const QString kExit = QStringLiteral("Salir");

    explicit AppTray(QObject *parent = nullptr);
    ~AppTray() override;

    // Sets icon, tooltip and menu (again) and shows the icon.
    void init();
    QSystemTrayIcon *icon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }

signals:
    void showRequested();
    void exitRequested();

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace corvane
