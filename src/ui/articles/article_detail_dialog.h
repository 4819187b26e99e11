#pragma once

#include "ui/articles/article_detail_model.h"

#include <QCoro/QCoroTask>
#include <QDialog>

#include <memory>

class QVBoxLayout;

namespace corvane {

class ApiVelnorService;
class AppContext;
class KitButton;
struct Catalogo;

// The details dialog of one article, drawn from its `ArticleDetailModel`: the header with the
// mode's button ("Guardar" registers a new article, "Eliminar" deletes a rescued one from the
// platform), the status card of a push result and the sections. Each opening loads the detail
// anew; the department and category lists are shown, disabled, for a new article. A tap outside
// closes it, as its close icon does.
class ArticleDetailDialog : public QDialog {
    Q_OBJECT

public:
    ArticleDetailDialog(AppContext &context, std::shared_ptr<ApiVelnorService> service, FlujoProvider flow,
                        ArticleDetailModel::Inputs inputs, QWidget *parent = nullptr);
    ~ArticleDetailDialog() override;

    const ArticleDetailModel &model() const { return m_model; }
    // The detail and (for a new article) both lists have answered.
    bool settled() const { return m_loadsRunning == 0; }
    KitButton *headerButton() const { return m_button; }
    // Runs the header button's action, as a press does.
    void pressHeaderButton();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> loadCatalogs();
    QCoro::Task<void> save();
    QCoro::Task<void> remove();
    void rebuildHeader();
    void rebuildBody();
    QWidget *sectionWidget(const ArticleDetailSection &section);
    QWidget *catalogRows();

    AppContext &m_context;
    std::shared_ptr<ApiVelnorService> m_service;
    FlujoProvider m_flow;
    ArticleDetailModel m_model;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    KitButton *m_button = nullptr;
    int m_loadsRunning = 0;
    struct Lists;
    std::unique_ptr<Lists> m_lists;
};

} // namespace corvane
