#pragma once

#include "core/constants/enums.h"
#include "ui/kit/outline_icons.h"

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// The building blocks the article dialogs share: the header strip, the section box, the
// status card and the label-value row with its change badge.
class ArticleDialogParts {
public:
    // The colour and icon of a status card of that kind.
    static QColor statusColor(SnackBarType type);
    static OutlineIcon statusIcon(SnackBarType type);

    // The header strip: the icon, the title over the key line, then at the far right the given
    // widgets (the mode's button, the close icon).
    static QWidget *header(OutlineIcon icon, int iconSize, const QString &title, const QString &keyLine,
                           const QList<QWidget *> &trailing);
    // A box at 30 % of the page background: the title (and its actions at the right), a divider,
    // then the rows, 8 apart.
    static QWidget *detailSection(const QString &title, const QList<QWidget *> &rows,
                                  const QList<QWidget *> &actions = {});
    // A card tinted by the kind: its icon beside the title, the message and the detail line.
    static QWidget *statusMessage(const QString &message, SnackBarType type, const QString &detail,
                                  const QString &title);
    // A card tinted by `color`: an icon beside the given lines.
    static QWidget *card(const QColor &color, OutlineIcon icon, int iconSize, const QList<QLabel *> &lines,
                         int padding);
    // The label followed by ":" (150 wide, white at 70 %), then the value, its badge (in
    // `badgeColor` on 20 % of it) and the suffix, 8 apart.
    static QWidget *infoRow(const QString &label, const QString &value, const QString &badge = {},
                            const QColor &badgeColor = {}, const QString &suffix = {});
    // A line in white at 24 %.
    static QWidget *divider();
    static QLabel *text(const QString &value, const QString &style);
    static QString rgba(const QColor &color, double alpha);
};

} // namespace corvane
