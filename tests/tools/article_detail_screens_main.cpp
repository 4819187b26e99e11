// Renders the article details dialog in each of its modes to PNG files, for docs/screens and
// for a look by eye:
//
//   corvane_article_detail_screens <folder>
//
// Runs on a fresh profile in a temporary folder, against the ERP double; needs a display
// (xvfb-run, or QT_QPA_PLATFORM=offscreen).
#include "core/async/pauses.h"
#include "core/log/app_logger.h"
#include "core/paths/app_paths.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "erp/api_velnor_service.h"
#include "erp/velnor_console.h"
#include "erp/velnor_endpoints.h"
#include "state/app_context.h"
#include "state/app_stores.h"
#include "state/erp_service.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "support/erp_double.h"
#include "support/erp_double_fixture.h"
#include "support/screen_tool.h"
#include "ui/articles/article_detail_dialog.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

using namespace corvane;

using corvane::test::settle;

// Saves one setting and waits until it is written. The row is for company 3 and branch 5, the same
// ids main puts in the preferences, and the two places must change together.
void store(AppContext &context, const QString &nombre, const QString &valor) {
    QCoro::waitFor(context.stores().sqlite().configuracionesDao().saveDataResponsive(
        Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt}));
}

// Takes one picture: opens the dialog over the host, lets it finish its work, scrolls if asked,
// saves the image and closes the dialog. The article service is read from the context here, so the
// context must be loaded before the first call.
void shot(AppContext &context, QWidget &host, ArticleDetailModel::Inputs inputs, const QString &folder,
          const QString &name, int height = 700, bool toEnd = false) {
    ArticleDetailDialog dialog(context, context.erp().current(), FlujoProvider::queryArticles, std::move(inputs),
                               &host);
    dialog.resize(680, height);
    dialog.show();
    settle([&] { return dialog.settled(); });
    // The condition is never true, so this runs the event loop for the full 400 ms and gives late
    // painting time to finish.
    settle([] { return false; }, 400);
    if (toEnd) {
        // The last sections (a package's components) in view.
        for (QScrollArea *area : dialog.findChildren<QScrollArea *>())
            if (area->isVisible() && area->height() > 200)
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        settle([] { return false; }, 100);
    }
    // A picture that cannot be saved is reported on stderr and the run goes on to the next one;
    // paths that were saved go to stdout.
    const QString path = QDir(folder).filePath(name);
    if (!dialog.grab().save(path))
        std::fprintf(stderr, "no se pudo guardar %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
    dialog.reject();
}

// The mark has three states, true, false and not set, and the images picture below uses one of
// each.
Imagen image(const QString &url, std::optional<bool> mark) {
    Imagen i;
    i.urlImagen = url;
    i.sincronizada = mark;
    return i;
}

} // namespace

int main(int argc, char **argv) {
    // Declared before the application, so it is destroyed after it.
    test::ScreenToolProfile profile;
    QApplication app(argc, argv);
    const std::optional<QString> chosen = profile.begin(argc, argv, "corvane_article_detail_screens");
    if (!chosen)
        return 2;
    const QString folder = *chosen;
    // Drops the console's lines, so they do not mix with the saved paths.
    VelnorConsole::setSinkForTests([](const QString &) {});
    Preferences::setEmpresaId(3);
    Preferences::setSucursalId(5);
    AppTheme::instance().apply(true);

    test::ErpDouble erp;
    // The address, password and branch 17 must equal the EMAIL, PASSWORD and BRANCH_ID settings
    // stored below, since those are what the service is loaded from.
    erp.setAccount(QStringLiteral("erp@tienda.example.com"), QStringLiteral("Secreta-ERP-2"), 17);
    VelnorEndpoints endpoints;
    endpoints.apiBase = erp.apiBase();
    endpoints.loginBase = erp.loginBase();
    // Set before the context exists, so that whatever it builds talks to the double.
    VelnorEndpoints::setForTests(endpoints);
    {
        AppContext context;
        // The tables have to be in place before the first setting is stored.
        QCoro::waitFor(context.stores().migrate());
        store(context, QStringLiteral("EMAIL"), QStringLiteral("erp@tienda.example.com"));
        store(context, QStringLiteral("PASSWORD"), QStringLiteral("Secreta-ERP-2"));
        store(context, QStringLiteral("BRANCH_ID"), QStringLiteral("17"));
        // The settings were written after the context was made, so the ERP service is loaded again
        // to pick them up. The pointer below is taken after that for the same reason.
        QCoro::waitFor(context.erp().reload());
        const std::shared_ptr<ApiVelnorService> service = context.erp().current();
        auto fromErp = [&](const QString &clave) {
            // An article that is not found becomes an empty one, so the run still makes its
            // picture.
            return QCoro::waitFor(service->getArticuloByClave(clave)).result.value_or(Articulo{});
        };
        QWidget host;
        host.resize(1400, 900);
        host.show();

        Articulo fresh = fromErp(test::ErpFixture::kPlain);
        fresh.esNuevo = true;
        shot(context, host, {fresh}, folder, QStringLiteral("article_detail_register.png"));
        // Same article as the picture before; the second input alone switches the dialog from
        // registering to assigning.
        shot(context, host, {fresh, true}, folder, QStringLiteral("article_detail_assign.png"));

        Articulo registered = fromErp(test::ErpFixture::kMultiPrice);
        // This previous price stays in the article, and the price, stock, images and rescued
        // copies below all start from it.
        registered.precioAnterior = 100;
        shot(context, host, {registered}, folder, QStringLiteral("article_detail_details.png"));

        Articulo package = fromErp(test::ErpFixture::kPackage);
        // The last argument scrolls to the end, because a package's components come last and may
        // lie below the 700 pixel view.
        shot(context, host, {package}, folder, QStringLiteral("article_detail_package.png"), 700, true);

        Articulo price = registered;
        price.precioAnterior = 100;
        price.precioActual = 112.5;
        // The third, fourth and fifth inputs choose the price, stock and images result in turn.
        // The first article is the one as it was, and the last is the copy with the result: here a
        // price going from 100 to 112.5.
        shot(context, host,
             {registered, false, true, false, false,
              ArticleDetailStatus{
                  {}, QStringLiteral("Sincronización de precios del artículo completada"), SnackBarType::success, {}},
              price},
             folder, QStringLiteral("article_detail_price_result.png"), 520);

        Articulo stock = registered;
        // Both stocks are 12, which fits the "no changes" status shown with them.
        stock.existenciasAnterior = 12;
        stock.existenciasActual = 12;
        shot(context, host,
             {registered, false, false, true, false,
              ArticleDetailStatus{{}, QStringLiteral("No hay cambios en la existencia"), SnackBarType::info, {}},
              stock},
             folder, QStringLiteral("article_detail_stock_result.png"), 520);

        Articulo images = registered;
        // Names under .invalid are reserved and do not resolve, so no picture is fetched from the
        // network.
        images.imagenes = std::vector{image(QStringLiteral("https://img.invalid/a.png"), true),
                                      image(QStringLiteral("https://img.invalid/b.png"), false),
                                      image(QStringLiteral("https://img.invalid/c.png"), std::nullopt)};
        shot(context, host,
             {registered, false, false, false, true,
              ArticleDetailStatus{
                  {}, QStringLiteral("Sincronización de imágenes del artículo completada"), SnackBarType::success, {}},
              images},
             folder, QStringLiteral("article_detail_images_result.png"), 560);

        Articulo rescued = registered;
        rescued.eliminado = true;
        // One date has whole seconds and the other has 125 ms, so the picture covers both forms.
        rescued.fechaRegistro = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        rescued.fechaActualizacion = QDateTime(QDate(2024, 11, 20), QTime(9, 30, 0, 125));
        shot(context, host, {rescued}, folder, QStringLiteral("article_detail_rescued.png"), 520);
    }
    // The context ended with the block above, so nothing built on the double's addresses is left
    // when they are withdrawn.
    VelnorEndpoints::setForTests(std::nullopt);
    return 0;
}
