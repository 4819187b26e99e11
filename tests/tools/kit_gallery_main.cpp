// Writes the kit's gallery in both themes as PNG files:
//   corvane_kit_gallery <folder>   (QT_QPA_PLATFORM=offscreen works)
#include "ui/kit_gallery.h"

#include "core/async/pauses.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preference_store.h"
#include "core/preferences/preferences.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screens");
    QDir().mkpath(folder);
    // A throw-away profile: the kit reads the animation setting, nothing is written.
    QTemporaryDir profile;
    qputenv("CORVANE_SETTINGS_FILE", profile.filePath(QStringLiteral("settings.ini")).toLocal8Bit());
    corvane::Preferences::init();
    corvane::Configuration::init();
    corvane::Pauses::setScaleForTests(0);
    constexpr int kWidth = 1700;
    for (const bool dark : {false, true}) {
        corvane::AppTheme::instance().apply(dark);
        corvane::DesignScale::instance().setWindowWidth(kWidth);
        std::unique_ptr<QWidget> gallery(corvane::test::buildKitGallery());
        gallery->setFixedWidth(kWidth);
        gallery->adjustSize();
        // The page wraps its rows: its height follows from its width.
        if (gallery->hasHeightForWidth())
            gallery->setFixedHeight(gallery->heightForWidth(kWidth));
        gallery->show();
        QTest::qWait(50);
        corvane::test::openGalleryPopover(gallery.get());
        QTest::qWait(600); // entry fades and the popover
        const QString file = QDir(folder).filePath(dark ? QStringLiteral("kit-gallery-dark.png")
                                                        : QStringLiteral("kit-gallery-light.png"));
        if (!gallery->grab().save(file)) {
            std::fprintf(stderr, "No se pudo escribir %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
