#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"
#include "ui/articles/article_table_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QObject>
#include <QPointer>

namespace corvane {

class AppContext;
class ArticleDetailDialog;
class CustomDialog;

// What the row menu's entries do: the details dialog in its modes, the one-article pushes with
// their result dialog, the log dialog, the confirmed delete from the platform and the confirmed
// discard from partial sync. Each reloads the table's flow on success.
class ArticleRowActions : public QObject {
    Q_OBJECT

public:
    static QString deleteMessage(const Articulo &articulo);
    static QString discardMessage(const Articulo &articulo);

    ArticleRowActions(AppContext &context, FlujoProvider flow, QWidget *host);

    // Runs the entry for the row's article; false for an entry this page does not offer.
    bool run(const Articulo &articulo, ArticleRowAction action);
    // Opens the details dialog of the row's article; `assign` from the partial-sync picker.
    ArticleDetailDialog *openDetails(const Articulo &articulo, bool assign = false);
    // A push of one aspect of the article now; its result dialog opens when it ends.
    QCoro::Task<void> push(Articulo articulo, TypeArticleSync kind);
    bool syncingPrice() const { return m_syncingPrice; }
    bool syncingStock() const { return m_syncingStock; }
    // The confirmation or log dialog opened last, while it is shown.
    QDialog *openDialog() const { return m_dialog; }

signals:
    // A price or stock push started or ended (the row menu's texts follow).
    void syncingChanged(bool price, bool stock);

private:
    QCoro::Task<void> confirmDelete(QPointer<CustomDialog> dialog, Articulo articulo);
    QCoro::Task<void> confirmDiscard(QPointer<CustomDialog> dialog, Articulo articulo);
    CustomDialog *confirm(const QString &title, const QString &message, std::function<void(CustomDialog *)> onConfirm);

    AppContext &m_context;
    FlujoProvider m_flow;
    QWidget *m_host;
    QPointer<QDialog> m_dialog;
    bool m_syncingPrice = false;
    bool m_syncingStock = false;
};

} // namespace corvane
