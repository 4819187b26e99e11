/*
 * Shows a modal table of articles to tick and hands the ticked ones to the registration service in
 * one save. open() builds the widgets and starts the first load; later loads follow the list's
 * pageChanged signal for the partial-sync flow. The ticked articles are kept apart from the loaded
 * rows, so a new page or filter does not lose them, and each change is passed on to the check
 * boxes and the confirm button. Loading and saving are coroutines that check whether the picker
 * still exists once their wait is over.
 */
#include "ui/articles/article_picker_dialog.h"

#include "erp/api_velnor_service.h"
#include "state/app_context.h"
#include "state/article_list.h"
#include "state/article_registration.h"
#include "state/erp_service.h"
#include "sync/job/start_detached.h"
#include "ui/articles/article_filter_panel.h"
#include "ui/articles/article_row_actions.h"
#include "ui/articles/article_table_view.h"
#include "ui/dialogs/custom_dialog.h"

#include <QSet>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Mixes two flows on purpose of the call: the filter is that of the partial-sync flow, the rows
// are asked for under the general article flow. A failed load counts as an empty one, so `done`
// still runs and the count of running loads comes down.
QCoro::Task<void> loadPicker(QPointer<ArticlePickerDialog> self, AppContext &context,
                             std::function<void(std::vector<Articulo>)> done) {
    const std::shared_ptr<ApiVelnorService> service =
        context.erp().facade().value().value_or(std::shared_ptr<ApiVelnorService>());
    ArticleList &list = context.articles();
    std::vector<Articulo> rows;
    try {
        rows = co_await list.articulos(service, list.filter(FlujoProvider::querySyncParcialArticles),
                                       FlujoProvider::queryArticles);
    } catch (const std::exception &) {
        rows.clear();
    }
    // `done` holds a plain pointer to the picker, so it may run only while the picker lives.
    if (self)
        done(std::move(rows));
}

} // namespace

ArticlePickerDialog::ArticlePickerDialog(AppContext &context, QWidget *host)
    : QObject(host)
    , m_context(context)
    , m_host(host) {}

// The dialog is a child of the host, not of this object, so it has to be deleted here. The guarded
// pointer is null if the host has already destroyed it.
ArticlePickerDialog::~ArticlePickerDialog() {
    if (m_dialog)
        m_dialog->deleteLater();
}

QString ArticlePickerDialog::confirmText(std::size_t count) {
    return QStringLiteral("Seleccionar %1 Artículo(s)").arg(count);
}

void ArticlePickerDialog::open() {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The panel gets the flow whose filter loadPicker() reads.
    m_filters = new ArticleFilterPanel(m_context, FlujoProvider::querySyncParcialArticles, true);
    column->addWidget(m_filters);
    m_table = new ArticleTableView(new ArticleTableModel);
    m_table->setMinimumHeight(400);
    column->addWidget(m_table, 1);
    connect(m_table, &ArticleTableView::detailsRequested, this,
            [this](int row) { openDetails(m_table->articleModel()->articleAt(row)); });
    connect(m_table, &ArticleTableView::pickToggled, this,
            [this](int row, bool picked) { setPicked(m_table->articleModel()->articleAt(row), picked); });

    CustomDialogOptions options;
    options.title = kTitle;
    options.content = content;
    options.textConfirm = confirmText(0);
    // Nothing is ticked yet; refreshSelection() enables the button with the first pick.
    options.enableConfirm = false;
    // The dialog has to outlast the press, because save() closes it only after its wait.
    options.keepOpen = true;
    options.loadingOnConfirm = true;
    options.showCancel = true;
    options.textCancel = QStringLiteral("Cancelar");
    options.maxWidth = 1560;
    options.onConfirm = [this] { startDetached(save(), QStringLiteral("Seleccionar artículos")); };
    m_dialog = new CustomDialog(options, m_host);
    connect(m_dialog, &QDialog::finished, this, [this] {
        // Each opening starts anew: a neutral picker filter and an empty selection.
        ArticleList &list = m_context.articles();
        if (!list.filter(FlujoProvider::querySyncParcialArticles).isEmpty())
            list.setFilter(FlujoProvider::querySyncParcialArticles, FilterArticle{});
        m_selection.clear();
        emit closed();
    });
    // The list reports page changes of other flows through the same signal; those must not reload
    // the picker.
    connect(&m_context.articles(), &ArticleList::pageChanged, this, [this](FlujoProvider flow) {
        if (flow == FlujoProvider::querySyncParcialArticles)
            reload();
    });
    m_dialog->open();
    reload();
}

ArticleDetailDialog *ArticlePickerDialog::openDetails(const Articulo &articulo) {
    if (!m_dialog)
        return nullptr;
    // Made on first use and then reused. The dialog is its parent, so the details open over the
    // picker and the guarded pointer clears itself when the dialog is destroyed.
    if (!m_rowActions)
        m_rowActions = new ArticleRowActions(m_context, FlujoProvider::queryArticles, m_dialog);
    return m_rowActions->openDetails(articulo, true);
}

// Loads can overlap, so they are counted rather than flagged: with two running, listSettled()
// stays false until both have ended.
void ArticlePickerDialog::reload() {
    ++m_loadsRunning;
    QPointer<ArticlePickerDialog> self(this);
    startDetached(loadPicker(self, m_context,
                             [this](std::vector<Articulo> rows) {
                                 --m_loadsRunning;
                                 if (m_table)
                                     m_table->articleModel()->setArticles(std::move(rows), ArticleTableMode::picker);
                                 refreshSelection();
                             }),
                  QStringLiteral("Cargar artículos"));
}

// Ticks are ignored during a save. The old entry with the same clave is removed before adding, so
// picking an article twice leaves it once in the selection and the count in the button stays
// right.
void ArticlePickerDialog::setPicked(const Articulo &articulo, bool picked) {
    if (m_saving)
        return;
    const QString clave = articulo.clave.value_or(QString());
    std::erase_if(m_selection, [&](const Articulo &a) { return a.clave.value_or(QString()) == clave; });
    if (picked)
        m_selection.push_back(articulo);
    refreshSelection();
}

// The table receives claves, not row numbers, so a tick follows its article when the rows are
// replaced.
void ArticlePickerDialog::refreshSelection() {
    QSet<QString> claves;
    for (const Articulo &a : m_selection)
        claves.insert(a.clave.value_or(QString()));
    if (m_table)
        m_table->articleModel()->setSelectedClaves(claves);
    if (m_dialog) {
        m_dialog->setConfirmText(confirmText(m_selection.size()));
        m_dialog->setConfirmEnabled(!m_selection.empty());
    }
}

QCoro::Task<void> ArticlePickerDialog::save() {
    const std::optional<std::shared_ptr<ApiVelnorService>> service = m_context.erp().facade().value();
    // The facade may have no value or hold a null service; either one ends the save before
    // anything is locked.
    if (!service || !*service || m_selection.empty())
        co_return;
    // Taken before the wait, since `this` may no longer exist after it.
    QPointer<ArticlePickerDialog> self(this);
    AppContext &context = m_context;
    // From here until the save ends the selection must not change: setPicked() refuses ticks, and
    // the table and filters take no input.
    m_saving = true;
    m_table->setEnabled(false);
    m_filters->setEnabled(false);
    co_await context.articleRegistration().saveMassive(*service, m_selection);
    // Members may be touched only past this test, because the picker or its dialog can go while
    // the save runs.
    if (!self || !m_dialog || !m_dialog->isVisible())
        co_return;
    m_saving = false;
    context.articles().refresh(FlujoProvider::querySyncParcialArticles);
    // Closing fires the finished handler, which empties the selection and emits closed(), so it
    // comes last.
    m_dialog->close();
}

} // namespace corvane
