#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"
#include "ui/kit/outline_icons.h"

#include <QColor>
#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// One labelled value of a detail section, with its change badge when it has one.
struct ArticleDetailRow {
    QString label;
    QString value;
    QString badge; // empty: no badge
    QColor badgeColor{};
    bool dividerBefore = false; // the first row of a second tax or component

    bool operator==(const ArticleDetailRow &) const = default;
};

// One image tile: its address (empty with `placeholder`), fill and image opacity.
struct ArticleImageTile {
    QString url;
    bool placeholder = false;
    QColor fill;
    double opacity = 1.0;
    int gap = 0; // space at its right
};

struct ArticleDetailSection {
    enum class Kind { rows, tags, images };
    Kind kind = Kind::rows;
    QString title;
    std::vector<ArticleDetailRow> rows;
    QStringList tags;
    QString emptyText; // tags: shown when there are none
    std::vector<ArticleImageTile> images;
    bool legend = false;   // images: the "Nuevo" and "Eliminado" marks beside the title
    bool catalogs = false; // the department and category rows below the rows
};

// The status card of a push result.
struct ArticleDetailStatus {
    QString title;
    QString message;
    SnackBarType type = SnackBarType::info;
    QString detail;
};

// What the details dialog of one article shows, by its mode: register, details, assign (from the
// partial-sync picker), a price, stock or image push result, or the rescued data of an article
// the ERP deleted. It holds the dialog's own state (busy flag, kept article, the detail as it
// loads); the dialog draws it.
class ArticleDetailModel {
public:
    enum class Button { none, save, remove };
    enum class Body { loading, error, sections };

    struct Inputs {
        Articulo row;
        bool assign = false; // opened from the partial-sync picker
        bool syncPrice = false;
        bool syncStock = false;
        bool syncImages = false;
        // The push result: its message, kind and the platform's copy with the compared values.
        std::optional<ArticleDetailStatus> status{};
        std::optional<Articulo> result{};
    };

    static inline const QString kLoadError = QStringLiteral("Error al cargar el artículo");
    static inline const QString kNoTags = QStringLiteral("Sin etiquetas asignadas");
    static inline const QString kUnits = QStringLiteral(" uds.");
    static inline const QString kDefaultWarehouse = QStringLiteral("DEFAULT");

    explicit ArticleDetailModel(Inputs inputs);

    QString title() const;
    OutlineIcon icon() const;
    // "Clave: " and the key, "-" when it has none.
    QString keyLine() const;
    Button button() const;
    bool package() const { return m_package; }
    bool rescued() const { return m_in.row.eliminado; }
    bool withPushResult() const { return m_in.syncPrice || m_in.syncStock || m_in.syncImages; }
    // The department and category lists are shown (and loaded).
    bool wantsCatalogs() const { return !rescued() && !withPushResult() && m_in.row.esNuevo; }
    const Articulo &row() const { return m_in.row; }
    bool assign() const { return m_in.assign; }

    bool busy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

    // The detail arrived (an article or none); the first article is kept for "Guardar".
    void setDetail(std::optional<Articulo> detail);
    void setError(QString error);
    const std::optional<Articulo> &kept() const { return m_kept; }
    const std::optional<Articulo> &detail() const { return m_detail; }

    Body body() const;
    QString error() const { return m_error; }
    std::optional<ArticleDetailStatus> status() const;
    std::vector<ArticleDetailSection> sections() const;

    // The rescued dates: 2024-03-05 14:07:09.000, "-" when absent.
    static QString rescuedDate(const std::optional<QDateTime> &date);
    // A tax rate with four decimals and " %"; "0.00 %" when absent.
    static QString percent(const std::optional<double> &rate);
    static ArticleImageTile tile(const Imagen *imagen, int gap, bool toEvaluation);

private:
    QString word() const; // "Paquete" or "Artículo"
    std::vector<ArticleDetailSection> rescuedSections() const;
    ArticleDetailSection general() const;
    ArticleDetailSection priceResult() const;
    ArticleDetailSection stockResult() const;
    ArticleDetailSection imagesResult() const;

    Inputs m_in;
    bool m_package;
    bool m_busy = false;
    bool m_loaded = false;
    std::optional<Articulo> m_detail;
    std::optional<Articulo> m_kept;
    QString m_error;
};

} // namespace corvane
