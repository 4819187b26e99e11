/*
 * Loads the bundled fonts from the resources on the first call and remembers which ones failed.
 */
#include "ui/theme/app_fonts.h"

#include "ui/theme/text_style.h"

#include <QFontDatabase>
#include <QLoggingCategory>

namespace corvane {

namespace {
Q_LOGGING_CATEGORY(lcFonts, "corvane.ui.fonts")
}

QStringList AppFonts::registerFonts() {
    // The static initialiser runs once, so later calls return the first result and a failure is
    // not tried again.
    static QStringList missing = [] {
        QStringList failed;
        for (const QString &family : {FontFamilies::regular, FontFamilies::medium, FontFamilies::bold}) {
            const QString path = QStringLiteral(":/fonts/%1.ttf").arg(family);
            const int id = QFontDatabase::addApplicationFont(path);
            // A file that loads under another family name also counts as failed, since lookups by
            // the expected name would miss it.
            if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family)) {
                qCWarning(lcFonts) << "No se pudo registrar la fuente" << family << "desde" << path;
                failed << family;
            }
        }
        return failed;
    }();
    return missing;
}

} // namespace corvane
