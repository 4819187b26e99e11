/*
 * Edits the filter of one list flow and hands it to the shared article list on request. The panel
 * is drawn from m_choices, and rebuild() replaces the whole body to show a change. Text being
 * typed lives only in the search field, so press(), search() and the picker callbacks copy it into
 * m_choices before they rebuild. The constructor draws once, then loadLists() fetches the two pick
 * lists and draws again.
 */
#include "ui/articles/article_filter_panel.h"

#include "core/preferences/configuration.h"
#include "erp/api_velnor_service.h"
#include "state/app_context.h"
#include "state/article_list.h"
#include "state/erp_service.h"
#include "sync/job/start_detached.h"
#include "ui/kit/buttons.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/text_form_field.h"
#include "ui/theme/app_colors.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

// The choices start from the flow's stored filter, so a new panel shows what is already applied.
// The partial-sync setting is read once, here: a later change of it doesn't alter the groups of an
// open panel. The context is kept by reference and must outlive the panel.
ArticleFilterPanel::ArticleFilterPanel(AppContext &context, FlujoProvider flow, bool enabled, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_flow(flow)
    , m_enabled(enabled)
    , m_syncParcial(Configuration::syncParcial())
    , m_choices(ArticleFilterChoices::from(context.articles().filter(flow))) {
    setObjectName(QStringLiteral("articleFilterPanel"));
    QPalette fill = palette();
    fill.setColor(QPalette::Window, AppColors::canvasColor);
    setPalette(fill);
    // The palette colour set above is painted only with this turned on.
    setAutoFillBackground(true);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 16, 20, 16);
    // The column must exist before this first draw, which doesn't wait for the pick lists.
    rebuild();
    startDetached(loadLists(), QStringLiteral("Filtros de artículos"));
}

bool ArticleFilterPanel::listsSettled() const {
    return m_departments.kind != AsyncList<Catalogo>::Kind::loading &&
           m_categorias.kind != AsyncList<Catalogo>::Kind::loading;
}

QCoro::Task<void> ArticleFilterPanel::loadLists() {
    // The panel can be closed while a list loads. This pointer then turns null, and it is tested
    // after each wait before a member is touched.
    QPointer<ArticleFilterPanel> self(this);
    AppContext &context = m_context;
    // When the facade gives no service, an empty pointer is passed on to both loads.
    const std::shared_ptr<ApiVelnorService> service =
        context.erp().facade().value().value_or(std::shared_ptr<ApiVelnorService>());
    std::vector<Catalogo> departments = co_await context.articles().departments(service);
    if (!self)
        co_return;
    std::vector<Catalogo> categorias = co_await context.articles().categorias(service);
    if (!self)
        co_return;
    // Both lists are stored only after the second has arrived, so a single rebuild fills the two
    // pickers together.
    m_departments = AsyncList<Catalogo>::of(std::move(departments));
    m_categorias = AsyncList<Catalogo>::of(std::move(categorias));
    rebuild();
}

QList<ArticleFilterChoices::Group> ArticleFilterPanel::shownGroups() const {
    QList<ArticleFilterChoices::Group> out;
    for (ArticleFilterChoices::Group g : ArticleFilterChoices::kGroups)
        if (ArticleFilterChoices::shown(g, m_syncParcial, m_flow == FlujoProvider::querySyncParcialArticles))
            out.append(g);
    return out;
}

void ArticleFilterPanel::press(ArticleFilterChoices::Group group, const QString &member) {
    if (!m_enabled)
        return;
    // The rebuild below replaces the field, so text typed but not yet searched would be lost
    // without this copy.
    if (m_searchField)
        m_choices.search = m_searchField->text();
    m_choices.press(group, member);
    rebuild();
}

void ArticleFilterPanel::search() {
    if (!m_enabled)
        return;
    if (m_searchField)
        m_choices.search = m_searchField->text();
    ArticleList &list = m_context.articles();
    // The filter has to be written before refresh(), or the reload would run with the previous
    // one. The field redrawn in between keeps the text as typed, spaces included.
    list.setFilter(m_flow, m_choices.toFilter());
    rebuild();
    list.refresh(m_flow);
}

void ArticleFilterPanel::clear() {
    if (!m_enabled)
        return;
    // The typed text is dropped on purpose: the rebuild fills the field from these fresh choices.
    m_choices = ArticleFilterChoices{};
    ArticleList &list = m_context.articles();
    list.setFilter(m_flow, FilterArticle{});
    rebuild();
    list.refresh(m_flow);
}

namespace {

// Both outcomes of the dropdown go through one callback: a chosen item arrives as a value, and
// clearing it as nullopt.
AsyncDropdownRow *picker(const AsyncList<Catalogo> &state, const std::optional<Catalogo> &current, const QString &hint,
                         const QString &required, bool enabled, std::function<void(std::optional<Catalogo>)> set) {
    AsyncDropdownFields<Catalogo> f;
    f.state = state;
    f.itemLabel = [](const Catalogo &item) { return item.nombre.value_or(QString()); };
    f.hint = hint;
    f.validator = [required](const std::optional<Catalogo> &item) -> std::optional<QString> {
        if (!item)
            return required;
        return std::nullopt;
    };
    f.onChanged = [set](const Catalogo &item) { set(item); };
    f.onClear = [set] { set(std::nullopt); };
    f.currentSelection = current;
    const std::optional<QString> id = current ? current->id : std::nullopt;
    // Items are compared by id because a choice restored from a filter has no name: id "7" with an
    // empty name still marks the loaded item "7". Without an id nothing is marked.
    f.isSelected = [id](const Catalogo &item) { return id && item.id == id; };
    f.fillColor = AppColors::scaffoldBackgroundColor;
    f.enabled = enabled;
    f.maxWidth = 300;
    return AppAsyncDropdownRow<Catalogo>::create(std::move(f));
}

} // namespace

void ArticleFilterPanel::rebuild() {
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        // A rebuild can start from a click on a button inside this body. Deleting it at once would
        // destroy the sender during its own signal, so it is hidden now and deleted from the event
        // loop.
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *rows = new QVBoxLayout(m_body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(15);

    auto *first = new QWidget(m_body);
    auto *firstFlow = new FlowLayout(first, 0, 10, 15);
    // Each rebuild makes a new field, so a pointer to the previous one must not be kept.
    m_searchField = new TextFormField(QStringLiteral("Buscar por nombre o SKU"),
                                      {.isRequired = false, .enabled = m_enabled, .prefixIcon = OutlineIcon::search});
    m_searchField->setText(m_choices.search);
    m_searchField->setFixedWidth(350);
    firstFlow->addWidget(m_searchField);
    QPointer<ArticleFilterPanel> self(this);
    // Wraps a change to the choices in the steps both pickers need: stop if the panel is gone,
    // save the typed text, apply the change, redraw. The change captures the item itself, so the
    // parameter of the inner function goes unused.
    auto keep = [self](std::function<void(ArticleFilterChoices &)> change) {
        return [self, change](std::optional<Catalogo> item) {
            if (!self)
                return;
            if (self->m_searchField)
                self->m_choices.search = self->m_searchField->text();
            change(self->m_choices);
            (void)item;
            self->rebuild();
        };
    };
    firstFlow->addWidget(picker(m_departments, m_choices.departamento, QStringLiteral("Seleccione un Departamento"),
                                QStringLiteral("Departamento requerido*"), m_enabled,
                                [self, keep](std::optional<Catalogo> item) {
                                    keep([item](ArticleFilterChoices &c) { c.departamento = item; })(item);
                                }));
    firstFlow->addWidget(picker(m_categorias, m_choices.categoria, QStringLiteral("Seleccione una Categoría"),
                                QStringLiteral("Categoría requerida*"), m_enabled,
                                [self, keep](std::optional<Catalogo> item) {
                                    keep([item](ArticleFilterChoices &c) { c.categoria = item; })(item);
                                }));
    rows->addWidget(first);

    auto *second = new QWidget(m_body);
    auto *secondFlow = new FlowLayout(second, 0, 25, 15);
    for (ArticleFilterChoices::Group g : shownGroups()) {
        auto *group = new QWidget(second);
        auto *column = new QVBoxLayout(group);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        auto *label = new QLabel(ArticleFilterChoices::label(g), group);
        label->setStyleSheet(QStringLiteral("color: white; font-weight: 500;"));
        column->addWidget(label);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(5);
        for (const QString &member : ArticleFilterChoices::members(g)) {
            // The button is marked when its member equals the group's choice. Capturing the panel
            // directly works because the button is its descendant and can't outlive it.
            KitButton *b =
                Buttons::filterButton2(member, m_choices.chosen(g) == member, [this, g, member] { press(g, member); });
            b->setEnabled(m_enabled);
            buttons->addWidget(b);
        }
        column->addLayout(buttons);
        if (!m_enabled) {
            // One effect on the group widget dims its label and buttons together, and the widget
            // owns the effect.
            auto *dim = new QGraphicsOpacityEffect(group);
            dim->setOpacity(0.6);
            group->setGraphicsEffect(dim);
        }
        secondFlow->addWidget(group);
    }
    rows->addWidget(second);

    auto *third = new QHBoxLayout;
    third->setSpacing(15);
    third->addStretch(1);
    KitButton *clearButton = Buttons::buttonSecundary(
        [this] { clear(); }, {.enable = m_enabled, .icon = OutlineIcon::close, .text = QStringLiteral("Limpiar")});
    third->addWidget(clearButton);
    // This pointer changes with each rebuild, so callers of searchButton() should ask again after
    // a press, a search or a clear.
    m_searchButton = Buttons::buttonPrimary(
        [this] { search(); }, {.text = QStringLiteral("Buscar"), .icon = OutlineIcon::search, .enable = m_enabled});
    third->addWidget(m_searchButton);
    rows->addLayout(third);
    m_column->addWidget(m_body);
}

} // namespace corvane
