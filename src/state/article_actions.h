#pragma once

#include "core/constants/enums.h"
#include "core/log/app_logger.h"
#include "records/articulo.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace corvane {

class ApiVelnorService;
class AppStores;
class SettingsRows;
class SnackbarService;
class UiState;

// The one-article actions of the article table and its dialogs: the detail of an article (ERP
// data merged with the local row), the push of its stock, price or images to the platform,
// the direct image save, the deletion from the platform and the edit of the local row. Each
// reports to the user through the snack-bar service. Company and branch are the session's.
class ArticleActions : public QObject {
    Q_OBJECT

public:
    static inline const QString kNotSelected = QStringLiteral("Artículo no seleccionado");
    static inline const QString kNotFound = QStringLiteral("Artículo no encontrado");
    static inline const QString kNotInVelnor = QStringLiteral("Artículo no encontrado en Velnor");
    static inline const QString kNoImagesTarget =
        QStringLiteral("Artículo no existe en Corvane para sincronizar imágenes");
    static inline const QString kNotOnPlatform = QStringLiteral("Artículo no existe en Corvane");
    static inline const QString kDeleteFailed = QStringLiteral("Error al eliminar artículo en Corvane");
    static inline const QString kDeleted = QStringLiteral("Artículo eliminado en Corvane");
    static inline const QString kDiscardFailed =
        QStringLiteral("No se pudo descartar el artículo de la sincronización parcial");

    // What a one-article push did: the message, its kind and the platform's copy with the
    // compared values filled in for display.
    struct SyncResult {
        QString message;
        SnackBarType type = SnackBarType::info;
        std::optional<Articulo> articulo;
    };

    ArticleActions(AppStores &stores, UiState &ui, SettingsRows &settings, SnackbarService &messages,
                   QObject *parent = nullptr);

    // The detail of the article of `clave`; none without a service. Throws Failure
    // ("Artículo no seleccionado" for an empty key, "Artículo no encontrado").
    QCoro::Task<std::optional<Articulo>> detail(std::shared_ptr<ApiVelnorService> service, QString clave);
    // Pushes one aspect of the article to the platform now. Throws Failure when the ERP has
    // no detail or an image push finds no platform copy; other failures are a `danger` result.
    QCoro::Task<SyncResult> syncArticle(std::shared_ptr<ApiVelnorService> service, Articulo articulo,
                                        TypeArticleSync kind);
    // Replaces the image list of the platform's copy; none (after a `danger` message) when the
    // platform has no copy or could not be asked.
    QCoro::Task<std::optional<Articulo>> saveDirectArt(Articulo articulo);
    // Deletes the article on the platform and records it locally as deleted and not chosen
    // for partial sync. False when the platform refused (or could not be asked); else whether
    // the local write succeeded. A failure raised by the platform delete reaches the caller.
    QCoro::Task<bool> deleteArt(Articulo articulo);
    // Writes the local row of the article's key; the written article or none.
    QCoro::Task<std::optional<Articulo>> updateArt(Articulo articulo);
    // Takes the article out of partial sync. On failure the article keeps "S" and the user is
    // told. The written article or none.
    QCoro::Task<std::optional<Articulo>> discard(Articulo &articulo);

    // The log entries of an article's key, oldest first; none for an empty key.
    static QList<LogEntry> logEntries(const QString &clave);

private:
    AppStores &m_stores;
    UiState &m_ui;
    SettingsRows &m_settings;
    SnackbarService &m_messages;
};

} // namespace corvane
