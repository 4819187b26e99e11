#pragma once

#include "records/catalogo.h"
#include "state/filter_article.h"

#include <QStringList>

#include <optional>

namespace corvane {

// The choices of the article filter panel before they are applied: the search text, the
// department and category, and the four option groups. Choosing a stock option puts the
// availability back to "Todos", and the reverse.
struct ArticleFilterChoices {
    enum class Group { favorito, granel, existencias, disponible };
    static constexpr Group kGroups[] = {Group::favorito, Group::granel, Group::existencias, Group::disponible};

    QString search;
    std::optional<Catalogo> departamento;
    std::optional<Catalogo> categoria;
    QString favorito = FilterArticle::kTodos;
    QString granel = FilterArticle::kTodos;
    QString existencias = FilterArticle::kTodos;
    QString disponible = FilterArticle::kTodos;

    static QString label(Group group);
    static QStringList members(Group group);
    // "Favorito" and "Granel" only when the panel's flow is the one of the current mode.
    static bool shown(Group group, bool syncParcial, bool partialFlow);

    QString chosen(Group group) const;
    void press(Group group, const QString &member);
    // A filter's choices: a department or category key becomes an item with that id only.
    static ArticleFilterChoices from(const FilterArticle &filter);
    // The filter "Buscar" writes: the search trimmed, the ids or empty texts, the four options.
    FilterArticle toFilter() const;
};

} // namespace corvane
