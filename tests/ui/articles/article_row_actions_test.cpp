/*
 * Checks the texts an article gets in the log dialog and in the delete and discard confirmations.
 * One helper builds the article for both tests, so expected literals such as SKU-9 and 112.5 come
 * from it. The dialog test first fills the shared log history, then constructs one dialog per case
 * and compares its texts without showing it.
 */
#include "core/log/app_logger.h"
#include "ui/articles/article_log_dialog.h"
#include "ui/articles/article_row_actions.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

Articulo article(const QString &clave, bool esNuevo) {
    Articulo a;
    // A null key leaves the optional unset; an empty but non-null string would still be stored as
    // a key.
    if (!clave.isNull())
        a.clave = clave;
    a.sku = QStringLiteral("SKU-9");
    a.nombre = QStringLiteral("Taza");
    a.precioBase = 112.5;
    a.existencias = 12;
    a.esNuevo = esNuevo;
    return a;
}

// The log dialog of an article: its status card, the entries of its key (an empty key lists
// none, not the whole log), the notice without entries and the article's data.
TEST(ArticleLogDialogTest, TextsByArticleAndLog) {
    // The logger is one instance for the whole process, so its history is cleared before the test
    // and again at the end. The console setting is not restored.
    AppLogger::instance().setConsoleEnabled(false);
    AppLogger::instance().clearHistory();
    // A-1 is contained in A-10, so the first case expects both entries, in logging order. B-2 and
    // the entry without a key stay out.
    logInfo(QStringLiteral("Precio actualizado"), QStringLiteral("Sync"), QStringLiteral("A-1"));
    logError(QStringLiteral("Imagen rechazada"), QStringLiteral("Sync"), QStringLiteral("A-10"));
    logInfo(QStringLiteral("Otro artículo"), QStringLiteral("Sync"), QStringLiteral("B-2"));
    logInfo(QStringLiteral("Sin clave"), QStringLiteral("Sync"));
    // The retry hint is expected just for articles still marked new; a registered one gets the
    // bare notice.
    const QString retry = ArticleLogDialog::kNoLogs + ArticleLogDialog::kRetry;
    struct Case {
        const char *name;
        Articulo articulo;
        QString statusTitle;
        QStringList entries;
        QString notice;
        QString estado;
    };
    const QList<Case> cases = {
        {"registered, its key and the keys holding it",
         article(QStringLiteral("A-1"), false),
         QStringLiteral("Sincronización Exitosa"),
         {QStringLiteral("Precio actualizado"), QStringLiteral("Imagen rechazada")},
         {},
         QStringLiteral("Registrado")},
        {"new without entries",
         article(QStringLiteral("C-3"), true),
         QStringLiteral("Articulo No Registrado"),
         {},
         retry,
         QStringLiteral("No Registrado")},
        {"registered without entries",
         article(QStringLiteral("C-3"), false),
         QStringLiteral("Sincronización Exitosa"),
         {},
         ArticleLogDialog::kNoLogs,
         QStringLiteral("Registrado")},
        {"no key lists nothing",
         article(QString(), true),
         QStringLiteral("Articulo No Registrado"),
         {},
         retry,
         QStringLiteral("No Registrado")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ArticleLogDialog dialog(c.articulo);
        const ArticleLogDialog::Texts &t = dialog.texts();
        EXPECT_EQ(t.statusTitle, c.statusTitle);
        // With an unset key the line ends after the colon and space.
        EXPECT_EQ(t.keyLine, QStringLiteral("Clave: ") + c.articulo.clave.value_or(QString()));
        EXPECT_EQ(t.entries, c.entries);
        EXPECT_EQ(t.notice, c.notice);
        // The order of the pairs counts too. Stock 12 must read 12.0, with its decimal.
        const QList<std::pair<QString, QString>> info = {{"SKU", "SKU-9"},
                                                         {"Nombre", "Taza"},
                                                         {"Estado", c.estado},
                                                         {"Precio Base", "112.5"},
                                                         {"Existencias Actuales", "12.0"}};
        EXPECT_EQ(t.info, info);
    }
    AppLogger::instance().clearHistory();
}

TEST(ArticleRowActionsTest, ConfirmationTexts) {
    const Articulo a = article(QStringLiteral("A-1"), false);
    // Both messages name the article by its sku, not by its key A-1.
    EXPECT_EQ(ArticleRowActions::deleteMessage(a),
              QStringLiteral("¿Estas seguro de eliminar el artículo SKU-9 de Corvane?\nTodos los datos relacionados "
                             "serán eliminados tanto en la base de datos local como en el servidor."));
    EXPECT_EQ(ArticleRowActions::discardMessage(a),
              QStringLiteral("¿Estas seguro de descartar del artículo SKU-9 de La sincronización parcial?\nEl "
                             "articulo, existencias y precio dejaran de sincronizarse."));
}

} // namespace
} // namespace corvane::test
