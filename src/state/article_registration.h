#pragma once

#include "records/articulo.h"
#include "records/articulo_simple.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class ApiVelnorService;
class AppStores;
class CorvaneApiService;
class SettingsRows;
class SnackbarService;
class UiState;

// Registration of ERP articles on the platform from the article screens, one at a time: an
// article the platform lacks is created with its taxes (and package components); one it has is
// brought up to date (missing taxes and images, components, a changed price or stock). The
// article is then stored locally for the session's company and branch. A platform look-up that
// fails never counts as "absent": the registration stops before any create.
class ArticleRegistration : public QObject {
    Q_OBJECT

public:
    static inline const QString kRegistered = QStringLiteral("Artículo nuevo sincronizado correctamente");
    static inline const QString kAllSaved = QStringLiteral("Todos los artículos se guardaron correctamente");
    static inline const QString kSomeFailed = QStringLiteral("Algunos artículos no se pudieron guardar");

    ArticleRegistration(AppStores &stores, UiState &ui, SettingsRows &settings, SnackbarService &messages,
                        QObject *parent = nullptr);

    // The article after registration, or none (nothing given, or a failure shown as a
    // `danger` message on up to 4 lines; what the platform already saved stays).
    QCoro::Task<std::optional<Articulo>> saveArtERP(std::optional<Articulo> articulo,
                                                    std::shared_ptr<ApiVelnorService> service);
    // Marks each article for partial sync and registers it, one after another; one summary
    // message. True when every article was saved.
    QCoro::Task<bool> saveMassive(std::shared_ptr<ApiVelnorService> service, std::vector<Articulo> articulos);

    // Makes every component of the package exist on the platform, then aligns the package's
    // component list; the package's price-and-stock record. Throws Failure.
    static QCoro::Task<ArticuloSimple> syncItemsPackage(ApiVelnorService &service, CorvaneApiService &api,
                                                        Articulo detail, Articulo platform);

private:
    QCoro::Task<Articulo> register_(Articulo a, std::shared_ptr<ApiVelnorService> service, CorvaneApiService &api);
    QCoro::Task<void> storeLocally(Articulo articulo);

    AppStores &m_stores;
    UiState &m_ui;
    SettingsRows &m_settings;
    SnackbarService &m_messages;
};

} // namespace corvane
