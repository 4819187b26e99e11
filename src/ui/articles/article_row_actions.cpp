/*
 * Carries out the entries of a row's menu. Log and details open a dialog at once; delete and
 * discard first pass through a confirmation whose button starts a coroutine that does the work and
 * then closes the dialog. A push waits for the sync and shows its outcome in a details dialog. The
 * coroutines take what they need from the object before they wait, since it can be destroyed
 * meanwhile. The dialogs delete themselves on close, which also clears the guarded pointer to the
 * latest one.
 */
#include "ui/articles/article_row_actions.h"

#include "state/app_context.h"
#include "state/article_actions.h"
#include "state/article_list.h"
#include "state/erp_service.h"
#include "state/snackbar_service.h"
#include "sync/job/exception_text.h"
#include "sync/job/start_detached.h"
#include "ui/articles/article_detail_dialog.h"
#include "ui/articles/article_log_dialog.h"
#include "ui/dialogs/custom_dialog.h"

namespace corvane {

QString ArticleRowActions::deleteMessage(const Articulo &a) {
    return QStringLiteral("¿Estas seguro de eliminar el artículo ") + a.sku.value_or(QString()) +
           QStringLiteral(" de Corvane?\nTodos los datos relacionados serán eliminados tanto en la base de datos "
                          "local como en el servidor.");
}

QString ArticleRowActions::discardMessage(const Articulo &a) {
    return QStringLiteral("¿Estas seguro de descartar del artículo ") + a.sku.value_or(QString()) +
           QStringLiteral(
               " de La sincronización parcial?\nEl articulo, existencias y precio dejaran de sincronizarse.");
}

ArticleRowActions::ArticleRowActions(AppContext &context, FlujoProvider flow, QWidget *host)
    : QObject(host)
    , m_context(context)
    , m_flow(flow)
    , m_host(host) {}

// Builds the question shared by delete and discard. The dialog stays open and busy after the
// press, and it is up to the coroutine started by `onConfirm` to close it.
CustomDialog *ArticleRowActions::confirm(const QString &title, const QString &message,
                                         std::function<void(CustomDialog *)> onConfirm) {
    // The callback needs the dialog, yet it must be in the options before the dialog is built. The
    // shared holder bridges this: it is captured empty and filled once the dialog exists. It does
    // not own the dialog.
    auto holder = std::make_shared<QPointer<CustomDialog>>();
    CustomDialogOptions options;
    options.title = title;
    options.message = message;
    options.textConfirm = QStringLiteral("Aceptar");
    options.textCancel = QStringLiteral("Cancelar");
    options.showCancel = true;
    options.keepOpen = true;
    options.loadingOnConfirm = true;
    options.enableConfirm = true;
    options.maxWidth = 920;
    options.onConfirm = [holder, onConfirm] {
        if (*holder)
            onConfirm(*holder);
    };
    auto *dialog = new CustomDialog(options, m_host);
    *holder = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
    return dialog;
}

// True means that the entry was started, not that it succeeded: pushes and confirmations are still
// under way when this returns.
bool ArticleRowActions::run(const Articulo &articulo, ArticleRowAction action) {
    switch (action) {
    case ArticleRowAction::log: {
        auto *dialog = new ArticleLogDialog(articulo, m_host);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        m_dialog = dialog;
        dialog->open();
        return true;
    }
    case ArticleRowAction::deleteFromPlatform:
        // The callback copies the article because it runs long after this call, when the caller's
        // reference may be gone with a reloaded table.
        confirm(QStringLiteral("Eliminar Artículo de Corvane"), deleteMessage(articulo),
                [this, articulo](CustomDialog *d) {
                    startDetached(confirmDelete(d, articulo), QStringLiteral("Eliminar artículo"));
                });
        return true;
    case ArticleRowAction::discard:
        confirm(QStringLiteral("Descartar Artículo"), discardMessage(articulo), [this, articulo](CustomDialog *d) {
            startDetached(confirmDiscard(d, articulo), QStringLiteral("Descartar artículo"));
        });
        return true;
    // These entries differ only in their menu text; they open the same dialog, with `assign` left
    // false.
    case ArticleRowAction::rescuedDetails:
    case ArticleRowAction::registerArticle:
    case ArticleRowAction::details:
        openDetails(articulo);
        return true;
    case ArticleRowAction::syncPrice:
        startDetached(push(articulo, TypeArticleSync::prices), QStringLiteral("Actualizar precio"),
                      articulo.clave.value_or(QString()));
        return true;
    case ArticleRowAction::syncImages:
        startDetached(push(articulo, TypeArticleSync::images), QStringLiteral("Actualizar imágenes"),
                      articulo.clave.value_or(QString()));
        return true;
    case ArticleRowAction::syncStock:
        startDetached(push(articulo, TypeArticleSync::stock), QStringLiteral("Actualizar stock"),
                      articulo.clave.value_or(QString()));
        return true;
    }
    return false;
}

namespace {

// Gives a null service while the facade has no value, and callers pass that on as it is.
std::shared_ptr<ApiVelnorService> currentService(AppContext &context) {
    return context.erp().facade().value().value_or(std::shared_ptr<ApiVelnorService>());
}

} // namespace

// The service is looked up at each opening instead of being kept, so the dialog gets the one
// current at that moment.
ArticleDetailDialog *ArticleRowActions::openDetails(const Articulo &articulo, bool assign) {
    ArticleDetailModel::Inputs inputs;
    inputs.row = articulo;
    inputs.assign = assign;
    auto *dialog = new ArticleDetailDialog(m_context, currentService(m_context), m_flow, std::move(inputs), m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
    return dialog;
}

// The article comes by value so that the coroutine owns it during the wait. The steps are: raise
// the flag, sync, refresh on success, lower the flag, show the result.
QCoro::Task<void> ArticleRowActions::push(Articulo articulo, TypeArticleSync kind) {
    QPointer<ArticleRowActions> self(this);
    AppContext &context = m_context;
    const FlujoProvider flow = m_flow;
    // Only price and stock have a flag; an images push emits the signal with both values
    // unchanged.
    if (kind == TypeArticleSync::prices)
        m_syncingPrice = true;
    if (kind == TypeArticleSync::stock)
        m_syncingStock = true;
    // Both flags are sent each time, so a price push started during a stock push reports true for
    // both and the stock text stays.
    emit syncingChanged(m_syncingPrice, m_syncingStock);
    // Stays empty when the sync throws, which later means no result dialog.
    std::optional<ArticleActions::SyncResult> result;
    try {
        result = co_await context.articleActions().syncArticle(currentService(context), articulo, kind);
    } catch (const std::exception &e) {
        // The push could not start (no detail, no platform copy for the images): told, and no
        // result to show.
        context.messages().danger(exceptionText(e));
    }
    // Comes before the check on the object and uses only locals, so the list is refreshed even if
    // the page was left during the push.
    if (result && result->type == SnackBarType::success)
        context.articles().refresh(flow);
    if (!self)
        co_return;
    // Reached after success and failure alike; otherwise the menu would go on showing a running
    // push.
    if (kind == TypeArticleSync::prices)
        m_syncingPrice = false;
    if (kind == TypeArticleSync::stock)
        m_syncingStock = false;
    emit syncingChanged(m_syncingPrice, m_syncingStock);
    // No result dialog pops up for a page that is no longer visible.
    if (!result || !m_host || !m_host->isVisible())
        co_return;
    ArticleDetailModel::Inputs inputs;
    inputs.row = articulo;
    // The kind sets at most one of these three, telling the dialog which push it reports.
    inputs.syncPrice = kind == TypeArticleSync::prices;
    inputs.syncStock = kind == TypeArticleSync::stock;
    inputs.syncImages = kind == TypeArticleSync::images;
    inputs.status = ArticleDetailStatus{{}, result->message, result->type, {}};
    inputs.result = result->articulo;
    auto *dialog = new ArticleDetailDialog(context, currentService(context), flow, std::move(inputs), m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    dialog->open();
}

// The dialog comes as a guarded pointer because the user can close it during the wait. It is
// closed whether or not the delete worked, but the list is refreshed only when it did.
QCoro::Task<void> ArticleRowActions::confirmDelete(QPointer<CustomDialog> dialog, Articulo articulo) {
    AppContext &context = m_context;
    const FlujoProvider flow = m_flow;
    // Keeps its false value when the call throws, so a failure skips the refresh.
    bool deleted = false;
    try {
        deleted = co_await context.articleActions().deleteArt(articulo);
    } catch (const std::exception &e) {
        // The platform's failure is told; the dialog must not stay busy.
        context.messages().danger(ArticleActions::kDeleteFailed);
    }
    if (deleted)
        context.articles().refresh(flow);
    if (dialog)
        dialog->close();
}

// Success is a returned article. Only then are the list refreshed and the dialog closed, unlike
// confirmDelete(), which closes after a failure too.
QCoro::Task<void> ArticleRowActions::confirmDiscard(QPointer<CustomDialog> dialog, Articulo articulo) {
    AppContext &context = m_context;
    const FlujoProvider flow = m_flow;
    const std::optional<Articulo> written = co_await context.articleActions().discard(articulo);
    if (!written)
        co_return; // the confirmation stays, busy; its close icon closes it
    context.articles().refresh(flow);
    if (dialog)
        dialog->close();
}

} // namespace corvane
