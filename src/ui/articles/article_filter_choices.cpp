/*
 * Holds the choices of a filter panel and converts them from and to a FilterArticle. from() loads
 * a stored filter, press() changes one group and chosen() reads it back for drawing, and
 * toFilter() makes the filter to apply.
 */
#include "ui/articles/article_filter_choices.h"

namespace corvane {

QString ArticleFilterChoices::label(Group group) {
    switch (group) {
    case Group::favorito:
        return QStringLiteral("Favorito");
    case Group::granel:
        return QStringLiteral("Granel");
    case Group::existencias:
        return QStringLiteral("Existencias");
    case Group::disponible:
        break;
    }
    return QStringLiteral("Disponible");
}

// The order here is the order of the buttons. Existencias has five members, disponible four (no
// "Conflicto"), and the other two groups three.
QStringList ArticleFilterChoices::members(Group group) {
    QStringList out{FilterArticle::kTodos, QStringLiteral("Si"), QStringLiteral("No")};
    if (group == Group::existencias || group == Group::disponible)
        out << QStringLiteral("Negativa");
    if (group == Group::existencias)
        out << QStringLiteral("Conflicto");
    return out;
}

// Stock and availability are shown in both flows. The other groups need the two flags to be equal,
// so partial mode with the normal flow hides them.
bool ArticleFilterChoices::shown(Group group, bool syncParcial, bool partialFlow) {
    if (group == Group::existencias || group == Group::disponible)
        return true;
    return syncParcial == partialFlow;
}

QString ArticleFilterChoices::chosen(Group group) const {
    switch (group) {
    case Group::favorito:
        return favorito;
    case Group::granel:
        return granel;
    case Group::existencias:
        return existencias;
    case Group::disponible:
        break;
    }
    return disponible;
}

// The member is stored without a check against members(). With disponible at "No", pressing "Si"
// in existencias leaves disponible at kTodos, so the two never both restrict the list through this
// method.
void ArticleFilterChoices::press(Group group, const QString &member) {
    switch (group) {
    case Group::favorito:
        favorito = member;
        break;
    case Group::granel:
        granel = member;
        break;
    case Group::existencias:
        existencias = member;
        disponible = FilterArticle::kTodos;
        break;
    case Group::disponible:
        disponible = member;
        existencias = FilterArticle::kTodos;
        break;
    }
}

// The filter stores ids only, so a restored item has an empty name. An empty id leaves the choice
// unset.
ArticleFilterChoices ArticleFilterChoices::from(const FilterArticle &filter) {
    ArticleFilterChoices c;
    c.search = filter.search;
    if (!filter.categoria.isEmpty())
        c.categoria = Catalogo{filter.categoria, QString()};
    if (!filter.departamento.isEmpty())
        c.departamento = Catalogo{filter.departamento, QString()};
    c.favorito = filter.favorito;
    c.granel = filter.granel;
    c.existencias = filter.existencias;
    c.disponible = filter.disponible;
    return c;
}

// No choice and a choice without an id both become an empty text. The search is trimmed in the
// filter alone; the text held here keeps its spaces.
FilterArticle ArticleFilterChoices::toFilter() const {
    FilterArticle f;
    f.search = search.trimmed();
    f.categoria = categoria ? categoria->id.value_or(QString()) : QString();
    f.departamento = departamento ? departamento->id.value_or(QString()) : QString();
    f.favorito = favorito;
    f.granel = granel;
    f.existencias = existencias;
    f.disponible = disponible;
    return f;
}

} // namespace corvane
