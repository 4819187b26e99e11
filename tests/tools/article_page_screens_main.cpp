// Renders the article table, its page bar and the synchronisation information dialog to PNG
// files, for docs/screens and for a look by eye:
//
//   corvane_article_page_screens <folder>
//
// Needs a display (xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include "ui/articles/article_page_actions.h"
#include "ui/articles/article_page_bar.h"
#include "ui/articles/article_table_view.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace corvane;

Articulo article(const QString &clave, const QString &nombre, double precio, double existencias) {
    Articulo a;
    a.clave = clave;
    a.sku = QStringLiteral("SKU-") + clave;
    a.nombre = nombre;
    a.precioBase = precio;
    a.existencias = existencias;
    a.fechaActualizacion = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    return a;
}

std::vector<Articulo> sampleRows() {
    Articulo fresh = article(QStringLiteral("A-1001"), QStringLiteral("Café molido 500 g"), 149.9, 12);
    fresh.esNuevo = true;
    Articulo registered = article(QStringLiteral("A-1002"), QStringLiteral("Taza de cerámica"), 112.5, 30);
    registered.precioAnterior = 100;
    registered.existenciasAnterior = 34;
    Articulo cheaper = article(QStringLiteral("A-1003"), QStringLiteral("Filtro de papel x100"), 90, 8);
    cheaper.precioAnterior = 100;
    cheaper.existenciasAnterior = 8;
    Articulo removed = article(QStringLiteral("A-1004"), QStringLiteral("Molino manual"), 650, 0);
    removed.eliminado = true;
    Articulo package = article(QStringLiteral("P-2001"), QStringLiteral("Paquete desayuno"), 299, 5);
    package.esPaquete = QStringLiteral("S");
    package.precioAnterior = 299;
    package.existenciasAnterior = 3;
    return {fresh, registered, cheaper, removed, package};
}

void save(QWidget &w, const QString &folder, const QString &name) {
    const QString path = QDir(folder).filePath(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

void tableShot(const QString &folder, int width, const QString &name) {
    QWidget frame;
    frame.setObjectName(QStringLiteral("frame"));
    frame.setStyleSheet(QStringLiteral("#frame { background: %1; }").arg(AppColors::primaryColor.name()));
    auto *column = new QVBoxLayout(&frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *model = new ArticleTableModel;
    model->setPageBackground(AppColors::scaffoldBackgroundColor);
    model->setArticles(sampleRows(), ArticleTableMode::list);
    column->addWidget(new ArticlePageBar(PaginatedList(0, 20), 95, 20, 1, true, nullptr, {}));
    auto *table = new ArticleTableView(model);
    column->addWidget(table);
    frame.resize(width, 480);
    frame.show();
    QApplication::processEvents();
    save(frame, folder, name);
}

void infoShot(const QString &folder, const QList<SyncInfoLine> &lines, const QString &name) {
    SyncInfoDialog dialog(lines);
    dialog.resize(420, dialog.sizeHint().height());
    dialog.show();
    QApplication::processEvents();
    save(dialog, folder, name);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "uso: corvane_article_page_screens <carpeta>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    AppTheme::instance().apply(true);
    tableShot(folder, 1080, QStringLiteral("article_table_1080.png"));
    tableShot(folder, 900, QStringLiteral("article_table_900.png"));
    infoShot(folder, ArticlePageActions::inAppInfo(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), 15, true),
             QStringLiteral("article_sync_info_app.png"));
    infoShot(folder, ArticlePageActions::serviceInfo(ArticlePageActions::ServiceState::active),
             QStringLiteral("article_sync_info_service.png"));
    return 0;
}
