/*
 * Draws one article's dialog from its model and runs the loads and the header action as detached
 * coroutines. The constructor draws the header and the body first, then starts the loads that
 * apply. Each answer goes into the model or the catalog lists, and a rebuild then replaces the
 * whole header or body instead of editing widgets in place. The dialog can be deleted while a
 * coroutine waits, so each one holds a QPointer to it and checks that after a wait before it
 * touches a member. The busy flag in the model keeps a save or a removal from starting twice.
 */
#include "ui/articles/article_detail_dialog.h"

#include "erp/api_velnor_service.h"
#include "records/catalogo.h"
#include "state/app_context.h"
#include "state/article_actions.h"
#include "state/article_list.h"
#include "state/article_registration.h"
#include "state/snackbar_service.h"
#include "sync/job/exception_text.h"
#include "sync/job/start_detached.h"
#include "ui/articles/article_dialog_parts.h"
#include "ui/dialogs/outside_tap_barrier.h"
#include "ui/kit/async_dropdown_row.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/message_error_scroll.h"
#include "ui/kit/safe_network_image.h"
#include "ui/kit/temple_progress_indicator.h"
#include "ui/kit/tools_ui.h"
#include "ui/theme/app_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

using Parts = ArticleDialogParts;

// Defined here because the header only declares it, which keeps the list templates out of the
// header. Both lists start as loading, so a body drawn before loadCatalogs() ends shows rows that
// wait rather than empty ones.
struct ArticleDetailDialog::Lists {
    AsyncList<Catalogo> departments = AsyncList<Catalogo>::loading();
    AsyncList<Catalogo> categorias = AsyncList<Catalogo>::loading();
};

namespace {

constexpr int kTile = 150;

// The gap is the right margin of an outer holder, so the tile itself stays 150 by 150 and the
// strip needs no spacing of its own.
QWidget *imageTile(const ArticleImageTile &t) {
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, t.gap, 0);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("imageTile"));
    tile->setFixedSize(kTile, kTile);
    tile->setStyleSheet(QStringLiteral("#imageTile { background: %1; border-radius: 20px; }").arg(t.fill.name()));
    tile->setProperty("fill", t.fill);
    tile->setProperty("opacity", t.opacity);
    auto *inside = new QVBoxLayout(tile);
    inside->setContentsMargins(0, 0, 0, 0);
    if (t.placeholder) {
        auto *icon = new QLabel;
        icon->setPixmap(OutlineIcons::pixmap(OutlineIcon::image, 48, Qt::white, icon->devicePixelRatioF()));
        inside->addWidget(icon, 0, Qt::AlignCenter);
    } else {
        auto *image = new SafeNetworkImage(t.url, QStringLiteral(":/images/icon_article.png"), kTile);
        image->setFixedSize(kTile, kTile);
        // The rounded corners of the style sheet shape only the frame's own background and do not
        // clip a child, so the picture is masked with the same radius of 20.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, kTile, kTile), 20, 20);
        image->setMask(QRegion(clip.toFillPolygon().toPolygon()));
        // The effect fades the picture alone, not the tile behind it. At an opacity of 0.6 the
        // fill colour shows through at 40 percent, which is how a mark tints the image.
        auto *effect = new QGraphicsOpacityEffect(image);
        effect->setOpacity(t.opacity);
        image->setGraphicsEffect(effect);
        inside->addWidget(image);
    }
    row->addWidget(tile);
    return holder;
}

// A strip 170 high that scrolls sideways.
QWidget *sideways(QWidget *content) {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The tiles are 150 high, so 20 pixels remain for the horizontal scroll bar. With the vertical
    // bar off, anything taller would be cut.
    scroll->setFixedHeight(170);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(content);
    return scroll;
}

} // namespace

ArticleDetailDialog::ArticleDetailDialog(AppContext &context, std::shared_ptr<ApiVelnorService> service,
                                         FlujoProvider flow, ArticleDetailModel::Inputs inputs, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_service(std::move(service))
    , m_flow(flow)
    , m_model(std::move(inputs))
    , m_lists(std::make_unique<Lists>()) {
    // The style sheet below selects by this name, so its background and radius apply to the dialog
    // and do not spread to the child widgets.
    setObjectName(QStringLiteral("articleDetailDialog"));
    setWindowTitle(m_model.title());
    setStyleSheet(QStringLiteral("#articleDetailDialog { background: %1; border-radius: 16px; }")
                      .arg(AppColors::canvasColor.name()));
    setMaximumSize(700, 700);
    resize(680, 640);
    // A tap outside closes it; a "Guardar" or "Eliminar" already running goes on to its end.
    OutsideTapBarrier::install(this);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    // The header goes first because both functions append to the layout on their first call. Both
    // must run before the loads start, since a load ends in rebuildBody(), which needs m_outer.
    rebuildHeader();
    rebuildBody();
    // Every opening loads the detail anew; the rescued mode shows none of it.
    if (!m_model.rescued())
        startDetached(load(), QStringLiteral("Detalle de artículo"), m_model.row().clave.value_or(QString()));
    if (m_model.wantsCatalogs())
        startDetached(loadCatalogs(), QStringLiteral("Detalle de artículo"));
}

// Stays in this file because the unique_ptr to Lists can be destroyed only where Lists is a
// complete type.
ArticleDetailDialog::~ArticleDetailDialog() = default;

// Ends in one of two model states: a detail, which may be empty when no article came back, or an
// error text. Either way the body is drawn again, and the loading indicator goes.
QCoro::Task<void> ArticleDetailDialog::load() {
    QPointer<ArticleDetailDialog> self(this);
    ++m_loadsRunning;
    std::optional<Articulo> detail;
    QString error;
    try {
        detail = co_await m_context.articleActions().detail(m_service, m_model.row().clave.value_or(QString()));
    } catch (const std::exception &e) {
        error = exceptionText(e);
    }
    if (!self)
        co_return;
    // The counter is a member, so it is lowered only after the check of `self`. With both loads
    // running it goes from 2 to 0, and settled() turns true at the second answer, whichever comes
    // last.
    --m_loadsRunning;
    if (error.isNull())
        m_model.setDetail(std::move(detail));
    else
        m_model.setError(error);
    rebuildBody();
}

// Asks for the two lists one after the other and shows them together at the end. Each request has
// its own catch, so a failed department list still leaves the categories usable. If the dialog
// goes away during the first request, the second is not sent.
QCoro::Task<void> ArticleDetailDialog::loadCatalogs() {
    QPointer<ArticleDetailDialog> self(this);
    ArticleList &list = m_context.articles();
    // The copy of the service lives in the coroutine, because m_service can no longer be read once
    // the dialog is deleted.
    const std::shared_ptr<ApiVelnorService> service = m_service;
    ++m_loadsRunning;
    AsyncList<Catalogo> departments;
    AsyncList<Catalogo> categorias;
    try {
        departments = AsyncList<Catalogo>::of(co_await list.departments(service));
    } catch (const std::exception &e) {
        departments = AsyncList<Catalogo>::failed(exceptionText(e));
    }
    if (!self)
        co_return;
    try {
        categorias = AsyncList<Catalogo>::of(co_await list.categorias(service));
    } catch (const std::exception &e) {
        categorias = AsyncList<Catalogo>::failed(exceptionText(e));
    }
    if (!self)
        co_return;
    // The pair counts as one load, so this is reached once, after both lists have an answer or an
    // error.
    --m_loadsRunning;
    m_lists->departments = std::move(departments);
    m_lists->categorias = std::move(categorias);
    rebuildBody();
}

// The action is chosen from the model at the moment of the press, and a press in a mode without a
// button does nothing.
void ArticleDetailDialog::pressHeaderButton() {
    switch (m_model.button()) {
    case ArticleDetailModel::Button::save:
        startDetached(save(), QStringLiteral("Registrar artículo"), m_model.row().clave.value_or(QString()));
        break;
    case ArticleDetailModel::Button::remove:
        startDetached(remove(), QStringLiteral("Eliminar artículo"), m_model.row().clave.value_or(QString()));
        break;
    case ArticleDetailModel::Button::none:
        break;
    }
}

// On success the list is refreshed and the dialog closes. Without a saved article it stays open
// with its button ready again, so that the user can retry.
QCoro::Task<void> ArticleDetailDialog::save() {
    if (m_model.busy())
        co_return;
    QPointer<ArticleDetailDialog> self(this);
    // The context and the flow are taken out of the members before the wait, because the refresh
    // below must work even when the dialog no longer exists.
    AppContext &context = m_context;
    const FlujoProvider flow = m_flow;
    // Nothing waits between the check at the top and this line, so a second press finds the model
    // busy and returns. The header is redrawn to show the button as loading.
    m_model.setBusy(true);
    rebuildHeader();
    const std::optional<Articulo> saved = co_await context.articleRegistration().saveArtERP(m_model.kept(), m_service);
    // The list changed whether or not the dialog is still shown.
    if (saved)
        context.articles().refresh(flow);
    if (!self)
        co_return;
    m_model.setBusy(false);
    rebuildHeader();
    if (saved)
        close();
}

// Works from the row alone, since a rescued article never loads a detail. Unlike save(), it closes
// the dialog whatever the answer was; only a confirmed deletion refreshes the list.
QCoro::Task<void> ArticleDetailDialog::remove() {
    if (m_model.busy())
        co_return;
    QPointer<ArticleDetailDialog> self(this);
    AppContext &context = m_context;
    const FlujoProvider flow = m_flow;
    m_model.setBusy(true);
    rebuildHeader();
    // Stays false when the call throws, so the failure path skips the refresh but still reaches
    // the lines that clear the busy flag and close.
    bool deleted = false;
    try {
        deleted = co_await context.articleActions().deleteArt(m_model.row());
    } catch (const std::exception &) {
        // The platform could not be asked: told once, and the dialog must not stay busy.
        context.messages().danger(ArticleActions::kDeleteFailed);
    }
    if (deleted)
        context.articles().refresh(flow);
    if (!self)
        co_return;
    m_model.setBusy(false);
    close();
}

void ArticleDetailDialog::rebuildHeader() {
    QList<QWidget *> trailing;
    // The old button goes away with the old header, so the pointer is cleared first and
    // headerButton() returns null in a mode without an action.
    m_button = nullptr;
    if (m_model.button() != ArticleDetailModel::Button::none) {
        const bool saving = m_model.button() == ArticleDetailModel::Button::save;
        PrimaryButtonOptions options;
        options.text = saving ? QStringLiteral("Guardar") : QStringLiteral("Eliminar");
        options.backgroundColor = saving ? AppColors::buttonFocus : AppColors::errorColor;
        options.isLoading = m_model.busy();
        options.padHor = 16;
        m_button = Buttons::buttonPrimary([this] { pressHeaderButton(); }, options);
        m_button->setObjectName(QStringLiteral("detailHeaderButton"));
        trailing << m_button;
    }
    auto *closeButton = new QPushButton(OutlineIcons::icon(OutlineIcon::close, Qt::white), QString());
    closeButton->setObjectName(QStringLiteral("detailClose"));
    closeButton->setFlat(true);
    closeButton->setToolTip(QStringLiteral("Cerrar"));
    closeButton->setStyleSheet(QStringLiteral("border: none;"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    trailing << closeButton;
    QWidget *header = Parts::header(m_model.icon(), 32, m_model.title(), m_model.keyLine(), trailing);
    if (m_header) {
        // replaceWidget() hands back the old layout item, which the caller owns, and leaves the
        // old widget alive. So the item is deleted here and the widget is dealt with separately
        // below.
        delete m_outer->replaceWidget(m_header, header);
        header->show();
        m_header->hide();
        // A rebuild can start from a press of a button inside this very header, so the old one is
        // hidden now and deleted only when control is back in the event loop.
        m_header->deleteLater();
    } else {
        m_outer->addWidget(header);
    }
    m_header = header;
}

// Builds the disabled rows from whatever state the lists have now. When they answer later,
// loadCatalogs() redraws the body and this runs again with the new state.
QWidget *ArticleDetailDialog::catalogRows() {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const Articulo detail = m_model.detail().value_or(Articulo{});
    auto row = [](const QString &label, const AsyncList<Catalogo> &state, std::optional<QString> selected) {
        AsyncDropdownFields<Catalogo> f;
        f.label = label;
        f.state = state;
        f.itemLabel = [](const Catalogo &c) { return c.nombre.value_or(QString()); };
        f.hint = QStringLiteral("Seleccione una opción");
        f.fillColor = AppColors::canvasColor;
        // An alpha of 179 out of 255 is about 70 percent white, close to the 0.7 used for the text
        // of an empty tag section.
        f.textColor = QColor(255, 255, 255, 179);
        // The key is captured by value because the row keeps this function after the call returns.
        // An article without a key selects nothing, whatever the entries hold.
        f.isSelected = [selected](const Catalogo &c) { return selected && c.id == selected; };
        f.enabled = false;
        f.plainLabel = true;
        f.labelWidth = 135;
        return AppAsyncDropdownRow<Catalogo>::create(f);
    };
    column->addWidget(row(QStringLiteral("Departamento"), m_lists->departments, detail.claveDepartamento));
    column->addWidget(row(QStringLiteral("Categoría"), m_lists->categorias, detail.claveCategoria));
    return box;
}

// Turns one section of the model into widgets, in a fixed order: text rows, catalog rows, then the
// tag or image strip. The legend goes to the actions of the section, not to its rows.
QWidget *ArticleDetailDialog::sectionWidget(const ArticleDetailSection &s) {
    QList<QWidget *> rows;
    QList<QWidget *> actions;
    for (const ArticleDetailRow &r : s.rows) {
        if (r.dividerBefore)
            rows << Parts::divider();
        rows << Parts::infoRow(r.label, r.value, r.badge, r.badgeColor);
    }
    if (s.catalogs)
        rows << catalogRows();
    if (s.kind == ArticleDetailSection::Kind::tags) {
        if (s.tags.isEmpty()) {
            rows << Parts::text(s.emptyText, QStringLiteral("color: %1;").arg(Parts::rgba(Qt::white, 0.7)));
        } else {
            auto *strip = new QWidget;
            auto *line = new QHBoxLayout(strip);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            for (const QString &tag : s.tags)
                line->addWidget(ToolsUi::itemMedal(tag));
            line->addStretch(1);
            QWidget *scroll = sideways(strip);
            // Overrides the height of 170 that sideways() sets for image tiles, as a line of tags
            // needs far less.
            scroll->setFixedHeight(40);
            rows << scroll;
        }
    }
    if (s.kind == ArticleDetailSection::Kind::images) {
        auto *strip = new QWidget;
        auto *line = new QHBoxLayout(strip);
        line->setContentsMargins(0, 0, 0, 0);
        // No spacing here, since each tile brings its own gap and the last one may bring none.
        line->setSpacing(0);
        for (const ArticleImageTile &t : s.images)
            line->addWidget(imageTile(t));
        line->addStretch(1);
        rows << sideways(strip);
    }
    if (s.legend) {
        // Measures the window behind the dialog rather than the dialog itself. With a main window
        // 1200 wide the legend keeps its full form, although the dialog opens at 680; below 500 it
        // turns compact. The width is read at each rebuild, so a later resize alone does not
        // change the legend.
        const QWidget *top = parentWidget() ? parentWidget()->window() : window();
        const bool compact = top->width() < 500;
        const std::pair<QColor, QString> marks[] = {{AppColors::buttonPrimary, QStringLiteral("Nuevo")},
                                                    {AppColors::errorColor, QStringLiteral("Eliminado")}};
        for (const auto &[color, label] : marks) {
            QColor fill = color;
            fill.setAlphaF(0.3f);
            actions << ToolsUi::statusIndicator(
                fill, {.compact = compact, .foregroundColor = QColor(Qt::white), .text = label});
        }
    }
    QWidget *box = Parts::detailSection(s.title, rows, actions);
    return box;
}

// Builds a new scroll area for the model's present state, so each call also returns the view to
// the top. For a new article it can run once per load, in either order.
void ArticleDetailDialog::rebuildBody() {
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("detailBody"));
    inner->setStyleSheet(QStringLiteral("#detailBody { background: %1; }").arg(AppColors::canvasColor.name()));
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    switch (m_model.body()) {
    case ArticleDetailModel::Body::loading:
        column->addWidget(new TempleProgressIndicator, 0, Qt::AlignHCenter);
        break;
    case ArticleDetailModel::Body::error:
        column->addWidget(new MessageErrorScroll(ArticleDetailModel::kLoadError, m_model.error()), 0, Qt::AlignCenter);
        break;
    case ArticleDetailModel::Body::sections:
        // The card of a push result appears only together with the sections, so it is not seen
        // while the detail loads or after a load error.
        if (const std::optional<ArticleDetailStatus> status = m_model.status())
            column->addWidget(Parts::statusMessage(status->message, status->type, status->detail, status->title));
        for (const ArticleDetailSection &s : m_model.sections())
            column->addWidget(sectionWidget(s));
        break;
    }
    column->addStretch(1);
    scroll->setWidget(inner);
    if (m_body) {
        // The swap follows the same rules as in rebuildHeader(). The new area takes over the
        // layout slot with its stretch of 1, so it still fills the space below the header.
        delete m_outer->replaceWidget(m_body, scroll);
        scroll->show();
        m_body->hide();
        m_body->deleteLater();
    } else {
        m_outer->addWidget(scroll, 1);
    }
    m_body = scroll;
}

} // namespace corvane
