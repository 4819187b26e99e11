#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableView;

namespace corvane {

class AppContext;
class ChoiceDropdown;
class DateFormField;
class SalesPageState;
class SalesTableModel;
class TextFormField;

// The sales page: the header (folio sync, sync now, refresh, filters), the filter panel, the
// page bar and the table of the local sales, in the page scaffold. Its rows' menu opens the
// detail and log dialogs; a held sale's log dialog offers its release.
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

    void showFilters(bool shown);
    void showDetails(int row);
    void showLogs(int row);

private:
    void refresh();
    void reload();
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildPageBar();

    AppContext &m_context;
    SalesPageState *m_state;
    SalesTableModel *m_model;
    QTableView *m_table = nullptr;
    QStackedWidget *m_tableArea = nullptr;
    QWidget *m_filters = nullptr;
    TextFormField *m_folio = nullptr;
    TextFormField *m_search = nullptr;
    DateFormField *m_start = nullptr;
    DateFormField *m_end = nullptr;
    QLabel *m_range = nullptr;
};

} // namespace corvane
