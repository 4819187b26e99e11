#pragma once

#include "records/articulo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <vector>

namespace corvane {

class AppContext;
class ArticleDetailDialog;
class ArticleFilterPanel;
class ArticleRowActions;
class ArticleTableView;
class CustomDialog;

// The partial-sync picker: the whole ERP catalogue without the articles already chosen, a
// check box per row, and one button that marks and registers the selection. Each opening
// starts with an empty selection and a neutral picker filter.
class ArticlePickerDialog : public QObject {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Seleccionar Artículo para Sincronizar Parcialmente");

    ArticlePickerDialog(AppContext &context, QWidget *host);
    ~ArticlePickerDialog() override;

    // "Seleccionar " + count + " Artículo(s)".
    static QString confirmText(std::size_t count);

    CustomDialog *dialog() const { return m_dialog; }
    ArticleTableView *table() const { return m_table; }
    const std::vector<Articulo> &selection() const { return m_selection; }
    // Adds or removes (by key) the row's article.
    void setPicked(const Articulo &articulo, bool picked);
    bool saving() const { return m_saving; }
    bool listSettled() const { return m_loadsRunning == 0; }
    // The details dialog of a row's article, in its assign mode (the eye button of the row).
    ArticleDetailDialog *openDetails(const Articulo &articulo);
    // Opens the picker (modal over the host); the object deletes itself when it closes.
    void open();

signals:
    void closed();

private:
    QCoro::Task<void> save();
    void reload();
    void refreshSelection();

    AppContext &m_context;
    QWidget *m_host;
    QPointer<CustomDialog> m_dialog;
    ArticleFilterPanel *m_filters = nullptr;
    ArticleTableView *m_table = nullptr;
    QPointer<ArticleRowActions> m_rowActions;
    std::vector<Articulo> m_selection;
    bool m_saving = false;
    int m_loadsRunning = 0;
};

} // namespace corvane
