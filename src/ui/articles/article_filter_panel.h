#pragma once

#include "core/constants/enums.h"
#include "ui/articles/article_filter_choices.h"
#include "ui/kit/async_dropdown_row.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class AppContext;
class KitButton;
class TextFormField;

// The article filter panel of one list flow: search text, department and category, the option
// groups, and "Limpiar" / "Buscar". Nothing reaches the list before "Buscar".
class ArticleFilterPanel : public QWidget {
    Q_OBJECT

public:
    ArticleFilterPanel(AppContext &context, FlujoProvider flow, bool enabled, QWidget *parent = nullptr);

    const ArticleFilterChoices &choices() const { return m_choices; }
    void press(ArticleFilterChoices::Group group, const QString &member);
    // Writes the choices into the flow's filter and reloads the list.
    void search();
    // Neutral choices and filter; the list reloads.
    void clear();
    KitButton *searchButton() const { return m_searchButton; }
    // The option groups drawn, in order.
    QList<ArticleFilterChoices::Group> shownGroups() const;
    // Whether both pick lists have arrived (or failed).
    bool listsSettled() const;

private:
    QCoro::Task<void> loadLists();
    void rebuild();

    AppContext &m_context;
    FlujoProvider m_flow;
    bool m_enabled;
    bool m_syncParcial;
    ArticleFilterChoices m_choices;
    AsyncList<Catalogo> m_departments;
    AsyncList<Catalogo> m_categorias;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    TextFormField *m_searchField = nullptr;
    KitButton *m_searchButton = nullptr;
};

} // namespace corvane
