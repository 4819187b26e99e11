/*
 * Settles the dialog's wording before it creates a widget: the constructor reads the log entries
 * of the article's key once, textsFor turns article and entries into strings, and the header,
 * cards and rows are drawn from them. The entry list itself is still needed for the log cards,
 * since isFailure picks colour and icon from an entry's kind and level. Nothing is refreshed
 * afterwards, so an entry logged while the dialog is open does not appear in it.
 */
#include "ui/articles/article_log_dialog.h"

#include "state/article_actions.h"
#include "ui/articles/article_dialog_parts.h"
#include "ui/articles/change_badge.h"
#include "ui/dialogs/outside_tap_barrier.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

using Parts = ArticleDialogParts;

QLabel *text(const QString &value, const QString &style, QWidget *) {
    return Parts::text(value, style);
}

QString rgba(QColor c, double alpha) {
    return Parts::rgba(c, alpha);
}

// Only an absent number becomes a dash; a price of zero is a value and goes through plainNumber.
QString plain(std::optional<double> value) {
    return value ? ChangeBadge::plainNumber(*value) : QStringLiteral("-");
}

} // namespace

// An entry of a kind other than plain counts as failed whatever its level; a plain one fails only
// at level error.
bool ArticleLogDialog::isFailure(const LogEntry &entry) {
    return entry.kind != LogEntryKind::plain || entry.level == LogLevel::error;
}

ArticleLogDialog::Texts ArticleLogDialog::textsFor(const Articulo &a, const QList<LogEntry> &entries) {
    Texts t;
    const QString clave = a.clave.value_or(QString());
    // The status depends on esNuevo alone. The entries do not change it, so a failed entry can
    // stand below a success card.
    if (a.esNuevo) {
        t.statusTitle = QStringLiteral("Articulo No Registrado");
        t.statusMessage = QStringLiteral("El artículo no está registrado en Corvane o aún no se ha sincronizado.");
    } else {
        t.statusTitle = QStringLiteral("Sincronización Exitosa");
        t.statusMessage = QStringLiteral("El artículo se sincronizó correctamente en Corvane");
    }
    t.keyLine = QStringLiteral("Clave: ") + clave;
    for (const LogEntry &e : entries)
        t.entries.append(e.message);
    // The notice is filled only when there are no entries. kNoLogs ends in a space so that kRetry
    // can follow it directly, and that hint is added only for an unregistered article.
    if (entries.isEmpty())
        t.notice = kNoLogs + (a.esNuevo ? kRetry : QString());
    // The dash replaces an absent text only; a text that is present but empty stays empty.
    const QString dash = QStringLiteral("-");
    t.info = {{QStringLiteral("SKU"), a.sku.value_or(dash)},
              {QStringLiteral("Nombre"), a.nombre.value_or(dash)},
              {QStringLiteral("Estado"), a.esNuevo ? QStringLiteral("No Registrado") : QStringLiteral("Registrado")},
              {QStringLiteral("Precio Base"), plain(a.precioBase)},
              {QStringLiteral("Existencias Actuales"), ChangeBadge::plainNumber(a.existencias)}};
    return t;
}

ArticleLogDialog::ArticleLogDialog(const Articulo &articulo, QWidget *parent)
    : QDialog(parent) {
    // An article without a key looks up the entries of an empty key. The texts must be set before
    // the header below is built, because it shows keyLine.
    const QList<LogEntry> entries = ArticleActions::logEntries(articulo.clave.value_or(QString()));
    m_texts = textsFor(articulo, entries);
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("articleLogDialog"));
    // The selector by object name keeps the background on the dialog itself; a bare rule would
    // also reach its child widgets.
    setStyleSheet(QStringLiteral("#articleLogDialog { background: %1; }").arg(AppColors::canvasColor.name()));
    setMaximumSize(700, 600);
    resize(640, 560);
    OutsideTapBarrier::install(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *close = new QPushButton(OutlineIcons::icon(OutlineIcon::close, Qt::white), QString());
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setStyleSheet(QStringLiteral("border: none;"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    QWidget *header = Parts::header(OutlineIcon::logFile, 24, kTitle, m_texts.keyLine, {close});
    outer->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("body"));
    body->setStyleSheet(QStringLiteral("#body { background: %1; }").arg(AppColors::canvasColor.name()));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(Parts::statusMessage(m_texts.statusMessage,
                                           articulo.esNuevo ? SnackBarType::danger : SnackBarType::success,
                                           m_texts.keyLine, m_texts.statusTitle));
    column->addSpacing(20);
    const QString sectionTitle = QStringLiteral("color: white; font-size: 14px; font-weight: 700;");
    // The cards walk the entries and not m_texts.entries, which has lost the kind and level that
    // isFailure needs.
    if (!entries.isEmpty()) {
        column->addWidget(text(QStringLiteral("Historial de Logs"), sectionTitle, body));
        column->addSpacing(12);
        for (const LogEntry &e : entries) {
            const bool failed = isFailure(e);
            const QColor color = failed ? AppColors::errorColor : AppColors::successColor;
            column->addWidget(Parts::card(
                color, failed ? OutlineIcon::block : OutlineIcon::check, 16,
                {text(e.message, QStringLiteral("color: white; font-size: 12px; font-weight: 500;"), nullptr)}, 12));
            column->addSpacing(12);
        }
    } else {
        column->addWidget(Parts::card(
            AppColors::alertColor, OutlineIcon::info, 20,
            {text(m_texts.notice, QStringLiteral("color: %1; font-size: 12px;").arg(rgba(Qt::white, 0.7)), nullptr)},
            12));
    }
    column->addSpacing(20);
    column->addWidget(text(QStringLiteral("Información del Artículo"), sectionTitle, body));
    column->addSpacing(12);
    for (const auto &[label, value] : m_texts.info)
        column->addWidget(Parts::infoRow(label, value));
    // The stretch takes up spare height, so a short log stays at the top.
    column->addStretch(1);
    // The scroll area becomes the owner of body here, once its layout is in place.
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

} // namespace corvane
