// Renders the live log viewer and the alert dialog to PNG files, for docs/screens and for a
// look by eye:
//
//   corvane_log_viewer_screens <folder>
//
// Each dialog is drawn over a 1080 x 720 window behind the modal barrier. Runs on a throw-away
// profile; needs a display (xvfb-run -a, or QT_QPA_PLATFORM=offscreen).
#include "core/log/log_line.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/snackbar_service.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/logs/live_log_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using namespace corvane;

// Size of the canvas each dialog is centred on, and the width given to DesignScale, so dialogs are
// scaled for the window they appear in.
constexpr QSize kWindow(1080, 720);

// Builds the log with appendLogLine instead of ready-made text, so the sample follows the format
// the application writes.
QByteArray sampleLog() {
    struct Line {
        LogLevel level;
        const char *title;
        const char *message;
    };
    // All the lines carry the same tag, on which the empty viewer in main depends, and between
    // them they cover the levels from debug to critical.
    const Line lines[] = {
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Inicio de sincronización de artículos"},
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Página 1 del ERP: 100 artículos"},
        {LogLevel::debug, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Sin cambios: ART-000123"},
        {LogLevel::warning, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Reintento de la página 2 (tiempo agotado)"},
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Precio actualizado: ART-000207 129.90"},
        {LogLevel::error, "DESKTOP_SYNC_ARTICLE",
         "[DESKTOP_SYNC_ARTICLE] No se pudo publicar la existencia de ART-000311"},
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Existencia actualizada: ART-000412 14"},
        {LogLevel::critical, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Base de datos bloqueada"},
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Artículos procesados: 248"},
        {LogLevel::info, "DESKTOP_SYNC_ARTICLE", "[DESKTOP_SYNC_ARTICLE] Sincronización completada"},
    };
    QByteArray out;
    // A fixed start with 3 seconds between lines: the ten entries run from 09:05:07 to 09:05:34 in
    // every run.
    QDateTime at(QDate(2026, 3, 9), QTime(9, 5, 7));
    for (const Line &l : lines) {
        LogEntry entry;
        entry.time = at;
        entry.level = l.level;
        // The literals hold accented letters in UTF-8, so they are converted as such and not as
        // Latin-1.
        entry.title = QString::fromUtf8(l.title);
        entry.message = QString::fromUtf8(l.message);
        appendLogLine(out, entry, logClockTimeOf(at));
        at = at.addSecs(3);
    }
    return out;
}

// Grabs the dialog alone and paints it onto a canvas of its own, so no real parent window is
// needed. Returns whether the file was written.
bool save(QDialog &dialog, const QString &folder, const QString &name) {
    dialog.show();
    QTest::qWait(100);
    const QPixmap shot = dialog.grab();
    QPixmap canvas(kWindow);
    canvas.fill(AppTheme::current().scaffoldBackground);
    QPainter painter(&canvas);
    // Black at 0x8A of 0xFF, about 54 % opaque, laid over the background before the dialog so that
    // the dialog itself stays undimmed.
    painter.fillRect(canvas.rect(), QColor(0, 0, 0, 0x8A)); // the modal barrier
    // Half the spare room on each side: a shot 920 wide starts at (1080 - 920) / 2 = 80. One
    // larger than the canvas gets a negative corner and is cut evenly at both edges.
    const QPoint corner((kWindow.width() - shot.width()) / 2, (kWindow.height() - shot.height()) / 2);
    painter.drawPixmap(corner, shot);
    // Ends painting explicitly, because the pixmap is saved while the painter is still in scope.
    painter.end();
    dialog.hide();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = canvas.save(path);
    std::printf("%s %s\n", ok ? "escrito" : "FALLÓ", qPrintable(path));
    return ok;
}

} // namespace

// Exit codes: 2 without a folder, 1 if the log or a picture could not be written, 0 otherwise.
int main(int argc, char **argv) {
    QTemporaryDir profile;
    // Has to be set before Preferences::init below, so that the settings file is the one in the
    // temporary folder.
    qputenv("CORVANE_SETTINGS_FILE", profile.filePath(QStringLiteral("settings.ini")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: corvane_log_viewer_screens <carpeta>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    AppPaths::setBaseDirForTests(profile.path());
    Preferences::init();
    Configuration::init();
    const QString log = profile.filePath(QStringLiteral("talker.log"));
    {
        // The block closes the file, which flushes the buffered text to disk before a viewer opens
        // it.
        QFile file(log);
        if (!file.open(QIODevice::WriteOnly) || file.write(sampleLog()) < 0)
            return 1;
    }
    SnackbarService snackbar;
    bool ok = true;
    for (const bool dark : {false, true}) {
        AppTheme::instance().apply(dark);
        // No main window is shown here to report its width, so the scale is told directly.
        DesignScale::instance().setWindowWidth(kWindow.width());
        // Built anew for each theme, after the theme and scale are applied.
        LiveLogDialog viewer(
            {QStringLiteral("Log General de articulos"), QStringLiteral("[DESKTOP_SYNC_ARTICLE]"), log}, snackbar);
        ok &= save(viewer, folder, dark ? QStringLiteral("log_viewer_dark") : QStringLiteral("log_viewer"));
    }
    // The loop ends in the dark theme; the two remaining pictures are light.
    AppTheme::instance().apply(false);
    {
        // Reads the same file but asks for a tag that none of the sample lines carries, which
        // leaves the viewer with nothing to list.
        LiveLogDialog empty(
            {QStringLiteral("Log General de ordenes de venta"), QStringLiteral("[DESKTOP_SYNC_SALES]"), log}, snackbar);
        ok &= save(empty, folder, QStringLiteral("log_viewer_empty"));
    }
    {
        CustomDialogOptions options;
        options.title = QStringLiteral("Desactivar Servicio Sincronizador");
        options.message = QStringLiteral("¿Estás seguro de que deseas desactivar el servicio sincronizador?\nEl "
                                         "servicio sincronizador será desactivado y desinstalado.");
        // Leaves at least 80 pixels of the 1080 wide canvas free on either side of the dialog.
        options.maxWidth = 920;
        options.textConfirm = QStringLiteral("Desinstalar");
        options.textCancel = QStringLiteral("Cancelar");
        CustomDialog alert(options);
        ok &= save(alert, folder, QStringLiteral("alert_dialog"));
    }
    return ok ? 0 : 1;
}
