#pragma once

#include "ui/articles/article_filter_panel.h"
#include "ui/articles/article_header_model.h"
#include "ui/articles/sync_info_dialog.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace corvane {

class AppContext;
class ArticlePageActions;
class ArticlePageBar;
class ArticleRowActions;
class ArticleTableView;
class BaseView;
class KitButton;

// The article page: the header with its synchronisation controls, the article table with its
// page bar, framed by the page scaffold with the synchronisation bar below.
class ArticlePage : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Artículos");
    static inline const QString kDescription =
        QStringLiteral("Sincroniza el listado de articulos de su tienda Velnor.");

    explicit ArticlePage(AppContext &context, QWidget *parent = nullptr);
    ~ArticlePage() override;

    ArticleHeaderView header() const { return m_header; }
    // The header's circular button with this tag, or none.
    KitButton *headerButton(const QString &tag) const;
    // Runs the menu entry as the synchronisation menu does.
    void runMenuEntry(ArticleHeaderView::MenuEntry entry);
    ArticleTableView *table() const { return m_table; }
    ArticlePageBar *pageBar() const { return m_bar; }
    // The filter panel while "Filtros" is on.
    ArticleFilterPanel *filterPanel() const { return m_filters; }
    SyncInfoDialog *infoDialog() const { return m_info; }
    // The export row (progress bar, status text and "Detener proceso"), shown while an export runs.
    QWidget *exportRow() const { return m_exportRow; }
    QProgressBar *exportBar() const { return m_exportBar; }
    QLabel *exportStatus() const { return m_exportStatus; }
    ArticlePageActions &actions() { return *m_actions; }
    ArticleRowActions &rowActions() { return *m_rowActions; }
    // Whether the first page of articles was read and no other read is running.
    bool listSettled() const { return m_loadSerial > 0 && m_loadsRunning == 0; }

signals:
    void rebuilt();

private:
    ArticleHeaderInputs inputs() const;
    void rebuildHeader();
    void reloadList();
    void pressRefresh();
    void showSyncInfo();
    void fillBar(qint64 total);
    void toggleFilters();
    void pressExport();
    void followExport();
    QWidget *buildExportRow();

    AppContext &m_context;
    ArticlePageActions *m_actions;
    bool m_syncParcial;
    ArticleRowActions *m_rowActions;
    bool m_refreshing = false;
    bool m_showFilters = false;
    ArticleHeaderView m_header;
    QWidget *m_actionRow;
    QHBoxLayout *m_actionLayout;
    QWidget *m_exportRow = nullptr;
    QProgressBar *m_exportBar = nullptr;
    QLabel *m_exportStatus = nullptr;
    bool m_exporting = false;
    QWidget *m_filterHolder;
    QVBoxLayout *m_filterLayout;
    QPointer<ArticleFilterPanel> m_filters;
    QWidget *m_tableSection;
    QVBoxLayout *m_tableLayout;
    ArticleTableView *m_table = nullptr;
    ArticlePageBar *m_bar = nullptr;
    QPointer<SyncInfoDialog> m_info;
    BaseView *m_view;
    int m_loadSerial = 0;
    int m_loadsRunning = 0;
};

} // namespace corvane
