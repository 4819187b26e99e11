#pragma once

#include "core/constants/enums.h"
#include "records/articulo.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSet>
#include <QStringList>

#include <vector>

namespace corvane {

// What the article table shows: all articles, the articles chosen for partial sync, or the
// partial-sync picker (articles not chosen yet, each with a check box).
enum class ArticleTableMode { list, partialList, picker };

// The things a row menu offers for one article.
enum class ArticleRowAction {
    rescuedDetails,
    registerArticle,
    details,
    syncPrice,
    syncImages,
    syncStock,
    discard,
    deleteFromPlatform,
    log
};

// One page of articles as the article table draws it: cell texts, change badges, row fills,
// the package mark and the row menu by the article's state. Nothing is drawn here; the view
// reads the roles below.
class ArticleTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { actions, sku, nombre, precio, existencias, clave, fecha, columnCount_ };
    enum Role {
        BadgeTextRole = Qt::UserRole + 1, // price and stock: the badge's text ("+  12.5")
        BadgeColorRole,                   // price and stock: the badge's colour (its fill is 20 % of it)
        SuffixRole,                       // price and stock: the text after the badge (" uds.")
        IsPackageRole,                    // SKU: the package mark
        MenuTextsRole,                    // actions: the row menu's texts, in order
        MenuActionsRole,                  // actions: the row menu's ArticleRowAction values (ints)
        ClaveRole,                        // any column: the article's key
    };

    static inline const QString kPackageTooltip = QStringLiteral("Es Paquete");
    static inline const QString kUnits = QStringLiteral(" uds.");
    static inline const QString kMissing = QStringLiteral("-");

    explicit ArticleTableModel(QObject *parent = nullptr);

    static ArticleTableMode modeOf(FlujoProvider flow, bool syncParcial);

    // A new page; in picker mode articles already chosen for partial sync get no row.
    void setArticles(std::vector<Articulo> articles, ArticleTableMode mode);
    ArticleTableMode mode() const { return m_mode; }
    // The page as given (rows in picker mode may be fewer).
    const std::vector<Articulo> &articles() const { return m_articles; }
    const Articulo &articleAt(int row) const { return m_articles[m_rows[row]]; }

    // The menu texts of the price and stock pushes while one of their kind runs.
    void setSyncing(bool price, bool stock);
    // The keys ticked in the picker (check state of the action cell).
    void setSelectedClaves(QSet<QString> claves);
    // The fill of a registered article's row (the theme's page background; 85 % is applied).
    void setPageBackground(const QColor &color);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row menu of an article in this mode, in order.
    std::vector<ArticleRowAction> menuActions(const Articulo &articulo) const;
    QString menuText(ArticleRowAction action) const;
    QColor rowFill(const Articulo &articulo) const;
    // Value, badge and suffix texts of the price and stock cells.
    struct CellTexts {
        QString value;
        QString badge;
        QString suffix;
        QString sign;
    };
    static CellTexts priceTexts(const Articulo &articulo);
    static CellTexts stockTexts(const Articulo &articulo);

private:
    QString displayText(const Articulo &articulo, int column) const;

    std::vector<Articulo> m_articles;
    std::vector<int> m_rows; // article index of each row
    ArticleTableMode m_mode = ArticleTableMode::list;
    bool m_syncingPrice = false;
    bool m_syncingStock = false;
    QSet<QString> m_selected;
    QColor m_pageBackground;
};

} // namespace corvane
