#pragma once

#include "state/sales_header_model.h"
#include "ui/articles/article_page_bar.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTableView;

namespace corvane {

class AppContext;
class ChoiceDropdown;
class DateFormField;
class KitButton;
class SalesHeaderActions;
class SalesPageState;
class SyncInfoDialog;
class SalesTableModel;
class TextFormField;

// The sales page: the header (folio sync, sync now, refresh, filters, the synchronisation
// menu), the filter panel, the page bar and the table of the local sales, in the page
// scaffold. The header is redrawn from the settings rows, the mode and the panel's state. Its
// rows' menu opens the detail and log dialogs; a held sale's log dialog offers its release.
class SalesView : public QWidget {
    Q_OBJECT
public:
    explicit SalesView(AppContext &context, QWidget *parent = nullptr);
    ~SalesView() override;

    SalesPageState &state() { return *m_state; }
    QTableView *table() const { return m_table; }
    SalesTableModel *model() const { return m_model; }
    QWidget *filterPanel() const { return m_filters; }
    TextFormField *folioField() const { return m_folio; }
    DateFormField *startField() const { return m_start; }
    DateFormField *endField() const { return m_end; }

    const SalesHeaderView &header() const { return m_header; }
    KitButton *headerButton(const QString &tag) const;
    SyncInfoDialog *infoDialog() const;

    void showFilters(bool shown);
    void showDetails(int row);
    void showLogs(int row);
    void runMenuEntry(SyncMenuEntry entry);

signals:
    void headerRebuilt();

private:
    void refresh();
    void reload();
    void takeSearchText();
    void updateDateRanges();
    void rebuildHeader();
    void openMenu();
    void showSyncInfo();
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildPageBar();
    void fillPageBar();

    AppContext &m_context;
    SalesPageState *m_state;
    SalesHeaderActions *m_actions;
    SalesTableModel *m_model;
    SalesHeaderView m_header;
    QWidget *m_controls = nullptr;
    QHBoxLayout *m_controlLayout = nullptr;
    QPointer<SyncInfoDialog> m_info;
    QTableView *m_table = nullptr;
    QStackedWidget *m_tableArea = nullptr;
    QWidget *m_filters = nullptr;
    TextFormField *m_folio = nullptr;
    TextFormField *m_search = nullptr;
    DateFormField *m_start = nullptr;
    DateFormField *m_end = nullptr;
    QWidget *m_barHolder = nullptr;
    QPointer<ArticlePageBar> m_bar;
};

} // namespace corvane
