#include "ui/articles/article_log_dialog.h"

#include "state/article_actions.h"
#include "ui/articles/change_badge.h"
#include "ui/theme/app_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

QString rgba(QColor c, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

QLabel *text(const QString &value, const QString &style, QWidget *parent) {
    auto *label = new QLabel(value, parent);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// A card with a tinted fill and outline: an icon mark and the given lines.
QWidget *card(const QColor &color, const QString &mark, QList<QLabel *> lines, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("card"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#card { background: %1; border: 1px solid %2; border-radius: 8px; }")
                           .arg(rgba(color, 0.1), rgba(color, 0.3)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(text(mark, QStringLiteral("color: %1; font-size: 16pt;").arg(color.name()), box), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    for (QLabel *line : lines) {
        line->setParent(box);
        column->addWidget(line);
    }
    row->addLayout(column, 1);
    return box;
}

QString plain(std::optional<double> value) {
    return value ? ChangeBadge::plainNumber(*value) : QStringLiteral("-");
}

} // namespace

bool ArticleLogDialog::isFailure(const LogEntry &entry) {
    return entry.kind != LogEntryKind::plain || entry.level == LogLevel::error;
}

ArticleLogDialog::Texts ArticleLogDialog::textsFor(const Articulo &a, const QList<LogEntry> &entries) {
    Texts t;
    const QString clave = a.clave.value_or(QString());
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
    if (entries.isEmpty())
        t.notice = kNoLogs + (a.esNuevo ? kRetry : QString());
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
    const QList<LogEntry> entries = ArticleActions::logEntries(articulo.clave.value_or(QString()));
    m_texts = textsFor(articulo, entries);
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("articleLogDialog"));
    setStyleSheet(QStringLiteral("#articleLogDialog { background: %1; }").arg(AppColors::canvasColor.name()));
    setMaximumSize(700, 600);
    resize(640, 560);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#header { background: %1; border-top-left-radius: 16px; "
                                         "border-top-right-radius: 16px; }")
                              .arg(AppColors::scaffoldBackgroundColor.name()));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 20, 20, 20);
    headerRow->setSpacing(12);
    headerRow->addWidget(text(QStringLiteral("☰"), QStringLiteral("color: white; font-size: 18pt;"), header));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(kTitle, QStringLiteral("color: white; font-size: 16pt; font-weight: 600;"), header));
    titles->addWidget(
        text(m_texts.keyLine, QStringLiteral("color: %1; font-size: 12pt;").arg(rgba(Qt::white, 0.7)), header));
    headerRow->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), header);
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setStyleSheet(QStringLiteral("color: white; border: none; font-size: 14pt;"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerRow->addWidget(close, 0, Qt::AlignTop);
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
    const QColor statusColor = articulo.esNuevo ? AppColors::errorColor : AppColors::successColor;
    column->addWidget(card(
        statusColor, articulo.esNuevo ? QStringLiteral("⊗") : QStringLiteral("✓"),
        {text(m_texts.statusTitle,
              QStringLiteral("color: %1; font-size: 14pt; font-weight: 700;").arg(statusColor.name()), nullptr),
         text(m_texts.statusMessage, QStringLiteral("color: %1; font-size: 12pt;").arg(rgba(Qt::white, 0.7)), nullptr),
         text(m_texts.keyLine, QStringLiteral("color: white; font-size: 13pt; font-weight: 600;"), nullptr)},
        body));
    column->addSpacing(20);
    const QString sectionTitle = QStringLiteral("color: white; font-size: 14pt; font-weight: 700;");
    if (!entries.isEmpty()) {
        column->addWidget(text(QStringLiteral("Historial de Logs"), sectionTitle, body));
        column->addSpacing(12);
        for (const LogEntry &e : entries) {
            const bool failed = isFailure(e);
            const QColor color = failed ? AppColors::errorColor : AppColors::successColor;
            column->addWidget(card(
                color, failed ? QStringLiteral("⊗") : QStringLiteral("✓"),
                {text(e.message, QStringLiteral("color: white; font-size: 12pt; font-weight: 500;"), nullptr)}, body));
            column->addSpacing(12);
        }
    } else {
        column->addWidget(card(
            AppColors::alertColor, QStringLiteral("!"),
            {text(m_texts.notice, QStringLiteral("color: %1; font-size: 12pt;").arg(rgba(Qt::white, 0.7)), nullptr)},
            body));
    }
    column->addSpacing(20);
    column->addWidget(text(QStringLiteral("Información del Artículo"), sectionTitle, body));
    column->addSpacing(12);
    for (const auto &[label, value] : m_texts.info) {
        auto *row = new QHBoxLayout;
        QLabel *name = text(label, QStringLiteral("color: %1;").arg(rgba(Qt::white, 0.7)), body);
        name->setFixedWidth(170);
        row->addWidget(name);
        row->addWidget(text(value, QStringLiteral("color: white;"), body), 1);
        column->addLayout(row);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
}

} // namespace corvane
