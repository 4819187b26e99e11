#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace corvane {

// The building blocks the sale dialogs share: a titled box, label and value rows, a coloured
// status box, and the scrolling body that holds them.
class SaleDialogParts {
public:
    // A scrolling body at most `maxWidth` x `maxHeight`; the parts go into `column`.
    static QWidget *scrollingBody(int maxWidth, int maxHeight, QVBoxLayout *&column);
    static QLabel *title(const QString &text);
    // The label followed by ":" in a column `labelWidth` wide, then the value.
    static QWidget *infoRow(const QString &label, const QString &value, int labelWidth, bool highlight = false);
    // A box in `color` at 10 % with its border: a bold title, then the lines.
    static QWidget *statusBox(const QColor &color, const QString &title, const QStringList &lines);
    // A box with a bold title, a divider and its rows 8 apart.
    static QWidget *section(const QString &title, const QList<QWidget *> &rows);
};

} // namespace corvane
