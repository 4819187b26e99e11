/*
 * Draws the tray icon in code and turns clicks and menu entries into two signals, whose receivers
 * decide what follows. Until init() runs, icon() and menu() return null; later calls keep both
 * objects and refresh their content.
 */
#include "ui/shell/app_tray.h"

#include "ui/kit/outline_icons.h"
#include "ui/theme/app_colors.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace corvane {

namespace {

// The program's mark: the shop icon in white on the canvas colour.
QIcon trayIcon() {
    QIcon icon;
    for (int size : {16, 18, 22, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
        p.fillPath(box, AppColors::canvasColor);
        // At 24 pixels the inset is 4, leaving 16 x 16 for the sign, and the corner radius is 4.8.
        const double inset = size / 6.0;
        OutlineIcons::paint(p, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), OutlineIcon::store, Qt::white);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

AppTray::AppTray(QObject *parent)
    : QObject(parent) {}

AppTray::~AppTray() = default;

void AppTray::init() {
    // Creating the objects once also connects the click once, so a repeated init() does not double
    // the signal.
    if (!m_icon) {
        m_menu = std::make_unique<QMenu>();
        m_menu->setObjectName(QStringLiteral("trayMenu"));
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                emit showRequested();
        });
    }
    m_icon->setIcon(trayIcon());
    m_icon->setToolTip(kTooltip);
    // Clearing deletes the actions the menu owns, or each init() would append another pair.
    m_menu->clear();
    m_menu->addAction(kShow, this, &AppTray::showRequested);
    m_menu->addAction(kExit, this, &AppTray::exitRequested);
    m_icon->setContextMenu(m_menu.get());
    m_icon->show();
}

} // namespace corvane
