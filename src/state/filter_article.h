#pragma once

#include <QString>

namespace corvane {

// The article filter of one list flow: a search text, an ERP category and department key, and
// four option words ("Todos", "Si", "No"; stock also "Negativa" and "Conflicto"; availability
// also "Negativa").
struct FilterArticle {
    static inline const QString kTodos = QStringLiteral("Todos");

    QString search;       // in name or key; empty: none
    QString categoria;    // ERP category key; empty: none
    QString departamento; // ERP department key; empty: none
    QString favorito = kTodos;
    QString granel = kTodos;
    QString existencias = kTodos;
    QString disponible = kTodos;

    // No text and every option word "Todos".
    bool isEmpty() const {
        return search.isEmpty() && categoria.isEmpty() && departamento.isEmpty() && favorito == kTodos &&
               granel == kTodos && existencias == kTodos && disponible == kTodos;
    }
    bool operator==(const FilterArticle &) const = default;
};

} // namespace corvane
