#pragma once

#include <QWidget>

class QVBoxLayout;

namespace corvane {

class AppContext;

// The page area of the shell: shows the page of the selected rail entry, a new page at each
// change of the selection (a page keeps no state from one visit to the next).
class MenuView : public QWidget {
    Q_OBJECT

public:
    explicit MenuView(AppContext &context, QWidget *parent = nullptr);

    QWidget *page() const { return m_page; }
    QString route() const;

signals:
    // A new page was put on show.
    void pageChanged(QWidget *page);

private:
    void showSelected();

    AppContext &m_context;
    QVBoxLayout *m_layout;
    QWidget *m_page = nullptr;
};

} // namespace corvane
