/*
 * Checks the article page from its parts up to the whole. The first tests feed plain inputs into
 * the header view, the information lines, the filter choices, the page bar and the column widths
 * and compare the results. The fixture then signs in against loopback doubles of the platform and
 * the ERP, builds an application context and opens the real page on it. A page test opens the
 * page, waits until its list and header are ready, acts through buttons or menu entries, and
 * closes it before the context goes. Some settings are static and outlive a test, so they are put
 * back by hand.
 */
#include "state/erp_state_fixture.h"

#include "core/async/time_limits.h"
#include "core/log/app_logger.h"
#include "core/power/keep_awake.h"
#include "core/preferences/configuration.h"
#include "state/article_list.h"
#include "state/articulo_sync_controller.h"
#include "state/export_job.h"
#include "state/settings_rows.h"
#include "state/ui_state.h"
#include "support/platform_double.h"
#include "sync/loopback_session.h"
#include "ui/articles/article_detail_dialog.h"
#include "ui/articles/article_filter_choices.h"
#include "ui/articles/article_filter_panel.h"
#include "ui/articles/article_header_model.h"
#include "ui/articles/article_page.h"
#include "ui/articles/article_page_actions.h"
#include "ui/articles/article_page_bar.h"
#include "ui/articles/article_picker_dialog.h"
#include "ui/articles/article_table_view.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/dialogs/custom_dialog.h"
#include "ui/kit/kit_button.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

namespace corvane::test {
namespace {

using Entry = ArticleHeaderView::MenuEntry;
using Tone = SyncInfoLine::Tone;

// Only name and value matter to the header. The 3 and 5 are the same pair the page fixture signs
// in with.
Configuracion row(const QString &nombre, const QString &valor) {
    return Configuracion{std::nullopt, 3, 5, nombre, valor, std::nullopt};
}

// Turns each button into one text so a whole header compares in one step. The parts come in a
// fixed order: tag, tooltip, then "off", "on" and "spin" when they apply. A disabled refresh
// button reads "refresh_art|Actualizar|off", and an enabled, unselected one has just the first two
// parts.
QStringList tagsAndTips(const ArticleHeaderView &view) {
    QStringList out;
    for (const ArticleHeaderButton &b : view.buttons)
        out.append(b.tag + QLatin1Char('|') + b.toolTip + (b.enabled ? QString() : QStringLiteral("|off")) +
                   (b.selected ? QStringLiteral("|on") : QString()) +
                   (b.spinner ? QStringLiteral("|spin") : QString()));
    return out;
}

// Compares the menu by the texts the user sees, in their order.
QStringList menuTexts(const ArticleHeaderView &view) {
    QStringList out;
    for (Entry e : view.menu)
        out.append(ArticleHeaderView::menuText(e));
    return out;
}

// What the header offers by the settings rows, ERP access, the pass's status and the mode.
TEST(ArticleHeaderTest, ActionsFollowTheState) {
    // The row needs a value: with the empty one below it, the header drops the synchronise button
    // and the whole menu.
    const Configuracion price = row(QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"));
    const Configuracion emptyPrice = row(QStringLiteral("LISTA_PRECIO_ERP"), QString());
    const Configuracion on = row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"));
    const Configuracion off = row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("N"));
    const QString sync = QStringLiteral("sync_art|Sincronizar ahora");
    const QString refresh = QStringLiteral("refresh_art|Actualizar");
    const QString filters = QStringLiteral("filter_art|Filtros");
    const QString exportButton = QStringLiteral("export_excel_art|Exportar para Corvane");
    const QString start = QStringLiteral("Iniciar Sincron. automática");
    const QString stop = QStringLiteral("Detener Sincron. automática");
    const QString info = QStringLiteral("Info Sincronización");
    // The selection flag defaults to false, so only the partial mode case has to name it.
    struct Case {
        const char *name;
        ArticleHeaderInputs in;
        ArticleHeaderView::Body body;
        QStringList buttons;
        QStringList menu;
        bool select = false;
    };
    using Rows = ArticleHeaderInputs::Rows;
    // Inputs that are not named keep their defaults. The status has three values: true while a
    // pass runs, nullopt while it stops, and the default for idle. Refreshing only disables the
    // refresh button, and stopping only the synchronise button. With an empty price list, the
    // periodic row has no effect even when it is "S".
    const QList<Case> cases = {
        {"rows loading", {.rows = Rows::loading}, ArticleHeaderView::Body::progress, {}, {}},
        {"rows failed",
         {.rows = Rows::failed},
         ArticleHeaderView::Body::configError,
         {QStringLiteral("sync_art_error|Error al cargar configuración necesaria|off")},
         {}},
        {"no ERP access", {.configuraciones = {price}, .erpAccess = false}, ArticleHeaderView::Body::noAccess, {}, {}},
        {"idle, no article row",
         {.configuraciones = {price}},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton},
         {start, info}},
        {"periodic on",
         {.configuraciones = {price, on}},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton},
         {stop, info}},
        {"periodic off",
         {.configuraciones = {price, off}},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton},
         {start, info}},
        {"empty price list: no sync button, no menu",
         {.configuraciones = {emptyPrice, on}},
         ArticleHeaderView::Body::actions,
         {refresh, filters, exportButton},
         {}},
        {"running",
         {.configuraciones = {price}, .status = true},
         ArticleHeaderView::Body::actions,
         {QStringLiteral("sync_art|Detener sincronización"), refresh, filters, exportButton},
         {start, info}},
        {"running and refreshing",
         {.configuraciones = {price}, .status = true, .refreshing = true},
         ArticleHeaderView::Body::actions,
         {QStringLiteral("sync_art|Detener sincronización"), refresh + QStringLiteral("|off"), filters, exportButton},
         {start, info}},
        {"stopping",
         {.configuraciones = {price}, .status = std::nullopt, .showFilters = true},
         ArticleHeaderView::Body::actions,
         {QStringLiteral("sync_art|Deteniendo sincronización|off|spin"), refresh, filters + QStringLiteral("|on"),
          exportButton},
         {start, info}},
        {"service mode: only the information",
         {.configuraciones = {price, on}, .useSyncService = true},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton},
         {info}},
        {"exporting: the export button selected",
         {.configuraciones = {price}, .exporting = true},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton + QStringLiteral("|on")},
         {start, info}},
        {"partial mode",
         {.configuraciones = {price}, .syncParcial = true},
         ArticleHeaderView::Body::actions,
         {sync, refresh, filters, exportButton},
         {start, info},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ArticleHeaderView view = ArticleHeaderView::build(c.in);
        EXPECT_EQ(view.body, c.body);
        EXPECT_EQ(tagsAndTips(view), c.buttons);
        EXPECT_EQ(menuTexts(view), c.menu);
        EXPECT_EQ(view.selectArticles, c.select);
    }
}

// The information dialog's lines in both modes.
TEST(ArticleHeaderTest, SyncInfoLines) {
    // Base for the next pass shown below: 14:07:09 plus the interval of 15 minutes gives 14:22:09.
    const QDateTime last(QDate(2024, 3, 5), QTime(14, 7, 9));
    using S = SyncInfoLines::ServiceState;
    // Closes each list in app mode. The service variant further down says "Cada minuto" and speaks
    // of the service where this one speaks of the app.
    const SyncInfoLine freq15{
        QStringLiteral(
            "Frecuencia: Cada 15 minutos\nSolo mientras app esté abierta (desktop)\nSolo con conexión a internet"),
        Tone::muted, 12, false};
    const SyncInfoLine disabled{QStringLiteral("La sincronización automática\nestá desactivada"), Tone::orange, 12,
                                false};
    const SyncInfoLine lastLine{QStringLiteral("Última sincronización:\n05/03/2024 14:07:09"), Tone::muted, 14, false};
    // First line of each list in service mode, which shows neither a last nor a next pass.
    const SyncInfoLine managed{
        QStringLiteral("La sincronización automática está gestionada\npor el servicio de sincronización."), Tone::muted,
        14, false};
    const SyncInfoLine serviceFreq{
        QStringLiteral(
            "Frecuencia: Cada minuto\nSolo mientras el servicio continúe activo\nSolo con conexión a internet"),
        Tone::muted, 12, false};
    struct Case {
        const char *name;
        QList<SyncInfoLine> lines;
        QList<SyncInfoLine> expected;
    };
    // With a previous pass the next one is shown in both cases, green when the periodic row is on
    // and muted when it is off, where the "disabled" notice follows it. Without a previous pass
    // there is nothing to count from, so that line is left out.
    const QList<Case> cases = {
        {"no previous pass, row off",
         SyncInfoLines::articles(std::nullopt, 15, false),
         {{QStringLiteral("No hay sincronización previa"), Tone::muted, 14, false}, disabled, freq15}},
        {"previous pass, row on",
         SyncInfoLines::articles(last, 15, true),
         {lastLine, {QStringLiteral("Próxima sincronización:\n05/03/2024 14:22:09"), Tone::green, 14, true}, freq15}},
        {"previous pass, row off",
         SyncInfoLines::articles(last, 15, false),
         {lastLine,
          {QStringLiteral("Próxima sincronización:\n05/03/2024 14:22:09"), Tone::muted, 14, true},
          disabled,
          freq15}},
        {"service loading",
         SyncInfoLines::service(S::loading),
         {managed, {QStringLiteral("Obteniendo estado del servicio..."), Tone::muted, 12, false}, serviceFreq}},
        {"service failed",
         SyncInfoLines::service(S::failed),
         {managed, {QStringLiteral("Error al obtener el estado del servicio."), Tone::red, 12, false}, serviceFreq}},
        {"service active",
         SyncInfoLines::service(S::active),
         {managed,
          {QStringLiteral("El servicio de sincronización está activo."), Tone::green, 12, false},
          serviceFreq}},
        {"service inactive",
         SyncInfoLines::service(S::inactive),
         {managed,
          {QStringLiteral("El servicio de sincronización está inactivo."), Tone::orange, 12, false},
          serviceFreq}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists are indexed together below, so a difference in length has to stop the test
        // first.
        ASSERT_EQ(c.lines.size(), c.expected.size());
        for (int i = 0; i < c.lines.size(); ++i) {
            // The text is compared on its own for a readable failure. The comparison after it
            // covers the tone, the size and the remaining flag as well.
            EXPECT_EQ(c.lines[i].text, c.expected[i].text);
            EXPECT_EQ(c.lines[i], c.expected[i]) << c.lines[i].text.toStdString();
        }
    }
}

// The option groups: which are drawn, the exclusive stock and availability choices, and the
// filter "Buscar" writes (also after reopening with a category that has no name yet).
TEST(ArticleFilterChoicesTest, GroupsPressesAndFilter) {
    using G = ArticleFilterChoices::Group;
    // The member names are both the text shown and the value pressed later. "Conflicto" belongs to
    // stock alone, and "Negativa" to stock and availability but not to favourites.
    EXPECT_EQ(ArticleFilterChoices::members(G::existencias),
              (QStringList{"Todos", "Si", "No", "Negativa", "Conflicto"}));
    EXPECT_EQ(ArticleFilterChoices::members(G::disponible), (QStringList{"Todos", "Si", "No", "Negativa"}));
    EXPECT_EQ(ArticleFilterChoices::members(G::favorito), (QStringList{"Todos", "Si", "No"}));
    struct ShownCase {
        bool syncParcial, partialFlow, favorito;
    };
    // All four combinations of the two flags. Favourites and bulk are drawn when the flags agree,
    // that is the list outside partial mode or the partial flow within it, and hidden when they
    // differ. Stock and availability are drawn in each of the four.
    for (const ShownCase &c : {ShownCase{false, false, true}, ShownCase{true, true, true},
                               ShownCase{true, false, false}, ShownCase{false, true, false}}) {
        EXPECT_EQ(ArticleFilterChoices::shown(G::favorito, c.syncParcial, c.partialFlow), c.favorito);
        EXPECT_EQ(ArticleFilterChoices::shown(G::granel, c.syncParcial, c.partialFlow), c.favorito);
        EXPECT_TRUE(ArticleFilterChoices::shown(G::existencias, c.syncParcial, c.partialFlow));
        EXPECT_TRUE(ArticleFilterChoices::shown(G::disponible, c.syncParcial, c.partialFlow));
    }
    struct PressCase {
        const char *name;
        QList<std::pair<G, QString>> presses;
        QString existencias, disponible, favorito;
    };
    const QList<PressCase> presses = {
        {"stock after availability",
         {{G::disponible, "Si"}, {G::existencias, "Negativa"}},
         "Negativa",
         "Todos",
         "Todos"},
        {"availability after stock", {{G::existencias, "Conflicto"}, {G::disponible, "No"}}, "Todos", "No", "Todos"},
        {"favourite keeps the others", {{G::existencias, "Si"}, {G::favorito, "No"}}, "Si", "Todos", "No"},
    };
    for (const PressCase &c : presses) {
        SCOPED_TRACE(c.name);
        ArticleFilterChoices choices;
        for (const auto &[group, member] : c.presses)
            choices.press(group, member);
        EXPECT_EQ(choices.existencias, c.existencias);
        EXPECT_EQ(choices.disponible, c.disponible);
        EXPECT_EQ(choices.favorito, c.favorito);
    }
    ArticleFilterChoices empty;
    // A search of blanks counts as no search, so the filter equals the neutral one.
    empty.search = QStringLiteral("   ");
    EXPECT_EQ(empty.toFilter(), FilterArticle{});
    FilterArticle applied;
    applied.search = QStringLiteral("taza");
    applied.categoria = QStringLiteral("CAT-9");
    applied.existencias = QStringLiteral("Negativa");
    // The applied filter keeps just the category's key, so the reopened choice has an id before
    // its name is known. A department that was not set stays empty.
    ArticleFilterChoices reopened = ArticleFilterChoices::from(applied);
    ASSERT_TRUE(reopened.categoria.has_value());
    EXPECT_EQ(reopened.categoria->id, QStringLiteral("CAT-9"));
    EXPECT_FALSE(reopened.departamento.has_value());
    // The blanks around the word are trimmed on the way out. With that, the round trip gives back
    // the applied filter, including its category and stock.
    reopened.search = QStringLiteral("  taza  ");
    EXPECT_EQ(reopened.toFilter(), applied);
}

// The page bar's range text and when its previous and next buttons act.
TEST(ArticlePageBarTest, RangeTextAndBounds) {
    // The page counts from 0 when the offset is 1, and from 1 when it is 0. The first number is
    // (page + offset - 1) * size + 1, and the last one adds the rows on the page: page 2 of size
    // 50 with offset 1 and 20 rows gives 101-120.
    struct Case {
        qint64 page, size, total, rows;
        int offset;
        QString text;
        bool previous, next;
    };
    // The "de" part is missing where the total fits on one page, as with 7 of 20. Previous acts on
    // each page above 0, even where the offset makes page 1 the first. Next follows a full page of
    // rows, so it still runs at 21-40 of 40 and stops after the 20 rows of a 50 row page.
    const QList<Case> cases = {
        {0, 20, 95, 20, 1, QStringLiteral("1-20 de 95"), false, true},
        {0, 20, 7, 7, 1, QStringLiteral("1-7"), false, false},
        {1, 20, 40, 20, 1, QStringLiteral("21-40 de 40"), true, true}, // full page: next still runs
        {3, 20, 0, 0, 1, QStringLiteral("Sin resultados"), true, false},
        {1, 20, 1, 0, 0, QStringLiteral("1-0"), true, false}, // empty local store: total 1
        {1, 50, 120, 50, 0, QStringLiteral("1-50 de 120"), true, true},
        {2, 50, 120, 20, 1, QStringLiteral("101-120 de 120"), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const PaginatedList page(c.page, c.size);
        EXPECT_EQ(ArticlePageBar::rangeText(page, c.total, c.rows, c.offset), c.text);
        EXPECT_EQ(ArticlePageBar::previousRuns(page), c.previous);
        EXPECT_EQ(ArticlePageBar::nextRuns(page, c.total, c.rows), c.next);
    }
}

// The columns fill max(width, 1200): the action column fixed, the others by their weights.
TEST(ArticleTableViewTest, ColumnWidths) {
    // Widths of 900 and 1000 lie below the minimum and are laid out at that minimum, while 1500 is
    // used in full.
    for (auto [width, mode] : {std::pair{900, ArticleTableMode::list}, std::pair{1500, ArticleTableMode::list},
                               std::pair{1000, ArticleTableMode::picker}}) {
        SCOPED_TRACE(width);
        const QList<int> w = ArticleTableView::columnWidths(width, mode);
        // Guards the lookups by column below.
        ASSERT_EQ(w.size(), ArticleTableModel::columnCount_);
        int sum = 0;
        for (int x : w)
            sum += x;
        // The sum has to be exact, so the pixels lost by rounding the weighted columns must end up
        // in one of them.
        EXPECT_EQ(sum, std::max(width, ArticleTableView::kMinimumWidth));
        // The first column is fixed and wider in the picker, where the cell holds both the tick
        // box and the eye.
        EXPECT_EQ(w[0], mode == ArticleTableMode::picker ? 100 : 60);
        // Whole pixel widths cannot hit the weights exactly, hence the small tolerance on the
        // ratios.
        EXPECT_NEAR(double(w[ArticleTableModel::nombre]) / w[ArticleTableModel::precio], 1.2, 0.02);
        EXPECT_NEAR(double(w[ArticleTableModel::sku]) / w[ArticleTableModel::precio], 0.67, 0.02);
    }
}

inline const QString kPlatformUser = QStringLiteral("tienda@corvane.example.com");
inline const QString kPlatformPassword = QStringLiteral("Secreta-Plataforma-1");

// The page over the program's own engine, signed in against the loopback platform and ERP.
class ArticlePageTest : public ErpStateTest {
protected:
    // The order matters: the sign-in and the mode are set before the context is built, the context
    // exists before its stores are handed to the engines, and the settings row is stored before
    // the settings and the ERP are read.
    void SetUp() override {
        ErpStateTest::SetUp();
        ASSERT_TRUE(platform.isListening());
        // Shortens the program's time limits to a hundredth for these tests. The scale is static,
        // so TearDown sets it back to 1.
        TimeLimits::setScaleForTests(0.01);
        signInLoopback(platform, erp, m_dir.path(), {kPlatformUser, kPlatformPassword, kErpEmail, kErpPassword, 3, 5});
        // Periodic passes belong to the app here. In service mode the menu would offer the
        // information entry alone, and the periodic test needs the switch.
        Configuration::setUseSyncService(false);
        m_context = std::make_unique<AppContext>();
        // Records the messages of this context, which the tests compare as whole lists.
        m_sink = std::make_unique<RecordingMessageSink>(m_context->messages());
        AppContext &app = *m_context;
        app.engines().handStores(app.stores().sharedFirebird(), app.stores().sharedSqlite());
        storeAccount();
        // openPage() waits for the synchronise button, and the header leaves that button out when
        // this row has an empty value.
        store(QStringLiteral("LISTA_PRECIO_ERP"), ErpFixture::kListGeneral);
        await(app.settings().refresh());
        await(app.erp().reload());
    }
    // The page goes first because its reads use the context, which the base class takes care of
    // afterwards.
    void TearDown() override {
        closePage();
        ErpStateTest::TearDown();
        TimeLimits::setScaleForTests(1);
    }
    // Ready means that the list has settled and the synchronise button exists, as the header is
    // filled asynchronously too. The reference is valid until closePage() is called.
    ArticlePage &openPage() {
        m_page = std::make_unique<ArticlePage>(*m_context);
        m_page->resize(1080, 760);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return m_page->listSettled() && m_page->headerButton(QStringLiteral("sync_art")) != nullptr; },
            30000));
        return *m_page;
    }
    // The page goes once its reads have ended (they use the context's list).
    void closePage() {
        // Does nothing without a page, so TearDown can call it after a test that has already
        // closed its own.
        if (m_page) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return m_page->listSettled(); }, 30000));
        }
        m_page.reset();
    }
    void press(const QString &tag) {
        KitButton *button = m_page->headerButton(tag);
        // The assertion leaves this helper but not the calling test, so the tag is printed to show
        // which press was missed.
        ASSERT_NE(button, nullptr) << tag.toStdString();
        button->click();
    }
    ArticuloSyncController &controller() { return m_context->articleSync(); }
    // An outcome may hold a value that is itself empty, which means no pass has finished yet. The
    // end is either an error or a value with a result in it.
    bool passEnded() {
        return controller().outcome().hasError() ||
               (controller().outcome().hasValue() && controller().outcome().value()->has_value());
    }

    PlatformDouble platform;
    std::unique_ptr<ArticlePage> m_page;
};

// A manual pass started from the page's button completes, is stopped from the page, or fails;
// each with its message, and the button follows the status.
TEST_F(ArticlePageTest, ManualPassFromThePage) {
    // Shown at each start, so it is the first expected message in all three cases.
    const UserMessage syncing{ArticlePageActions::kSyncing, true, 2, SnackBarType::info};
    struct Case {
        const char *name;
        bool stop;
        bool signedIn;
        // Left empty when the pass has to end in an error, which is then compared by its text.
        std::optional<SyncOutcome> outcome; // none: an error
        QString error;
        QList<UserMessage> messages;
    };
    // A pass that completes or fails adds no message of its own after the starting one. Stopping
    // adds the danger message.
    const QList<Case> cases = {
        {"completes", false, true, SyncOutcome::success, {}, {syncing}},
        {"stopped from the page",
         true,
         true,
         SyncOutcome::cancelled,
         {},
         {syncing, danger(ArticuloSyncController::kStopping)}},
        {"fails", false, false, std::nullopt, QStringLiteral("Usuario no autenticado"), {syncing}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The id 0 stands for nobody signed in and makes the pass fail with the expected error.
        Preferences::setUserId(c.signedIn ? 7 : 0);
        // The controller belongs to the context and is shared by the three rounds. Without the
        // reset, passEnded() would see the previous outcome, and the status has to be set back
        // because a stopped pass leaves it at nullopt.
        controller().reset();
        controller().setStatus(false);
        openPage();
        // Cleared after the page has opened, so the list compared at the end holds just what the
        // press caused.
        m_sink->messages.clear();
        // Receiver of the connection below. Destroying it disconnects the handler, so the stop is
        // pressed once even if the status changes again.
        std::unique_ptr<QObject> scope = std::make_unique<QObject>();
        if (c.stop) {
            QObject::connect(&controller(), &ArticuloSyncController::statusChanged, scope.get(), [this, &scope] {
                // Waits for the status that marks a running pass. By then the same button must
                // already offer to stop.
                if (controller().status() == true && m_page->headerButton(QStringLiteral("sync_art"))) {
                    EXPECT_EQ(m_page->headerButton(QStringLiteral("sync_art"))->toolTip(),
                              QStringLiteral("Detener sincronización"));
                    // The press is put off to the next turn of the event loop, so it does not
                    // change the status from inside the signal that reports it. The page is the
                    // context object, so nothing fires once the page is gone.
                    QTimer::singleShot(0, m_page.get(), [this] { press(QStringLiteral("sync_art")); });
                    scope.reset();
                }
            });
        }
        press(QStringLiteral("sync_art"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return passEnded(); }, 60000));
        if (c.stop) {
            // The status is still "stopping" when the outcome arrives, which is why the next round
            // sets it back itself. The stop message may come later than the outcome, hence the
            // extra wait.
            EXPECT_EQ(controller().status(), std::nullopt);
            ASSERT_TRUE(QTest::qWaitFor([this] { return messages().size() >= 2; }, 60000));
        }
        if (c.outcome) {
            // The value is dereferenced next, so a failed pass has to end the test here, with its
            // error printed.
            ASSERT_TRUE(controller().outcome().hasValue()) << controller().outcome().error().toStdString();
            EXPECT_EQ(*controller().outcome().value(), c.outcome);
        } else {
            ASSERT_TRUE(controller().outcome().hasError());
            EXPECT_EQ(controller().outcome().error(), c.error);
        }
        // Compares the complete list, so an additional or repeated message fails as well.
        EXPECT_EQ(messages(), c.messages);
        closePage();
    }
}

// "Exportar para Corvane" starts the export: the row with its bar and status shows while it
// runs, the button is drawn selected and a second press does nothing; "Detener proceso" ends it
// as cancelled and the row goes.
TEST_F(ArticlePageTest, ExportRowAndStop) {
    // Each image request answers late enough that "Detener proceso" lands while the images run,
    // even on a loaded machine.
    erp.addFault(QStringLiteral("listImages"), ErpFault::delayed(std::chrono::milliseconds(3000)));
    ExportJob &job = m_context->exportJob();
    job.setInBackground(true);
    // Keeps the exported file inside the test's own directory.
    job.setDownloadsDir(m_dir.file(QStringLiteral("Descargas")));
    openPage();
    // The row exists before any export and is merely hidden, so it can be asked at once.
    EXPECT_FALSE(m_page->exportRow()->isVisible());
    press(QStringLiteral("export_excel_art"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_page->exportStatus()->text().startsWith("Obteniendo imágenes"); }, 60000));
    EXPECT_TRUE(m_page->exportRow()->isVisible());
    // A lower bound, as the bar can move on between the wait and this check.
    EXPECT_GE(m_page->exportBar()->value(), 350);
    // The header is searched by tag, so the check does not depend on the position of the button.
    bool selected = false;
    for (const ArticleHeaderButton &b : m_page->header().buttons)
        selected |= b.tag == QLatin1String("export_excel_art") && b.selected;
    EXPECT_TRUE(selected);
    // Empties the log so that it holds just what the second press leaves behind.
    AppLogger::instance().clearHistory();
    press(QStringLiteral("export_excel_art"));
    EXPECT_FALSE(logMessages().contains("Export ya está corriendo, se ignora start()")); // the page never asked

    // The stop button is looked up inside the export row, as it belongs to the row and not to the
    // header.
    KitButton *stop = m_page->exportRow()->findChild<KitButton *>(QStringLiteral("stop_job_art"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->toolTip(), QStringLiteral("Detener proceso"));
    stop->click();
    // The job is held as long as it runs, so its release marks the end. Status, row and keep-awake
    // are read after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !job.isHeld(); }, 60000));
    EXPECT_EQ(job.state().status, QStringLiteral("Cancelado por el usuario"));
    EXPECT_FALSE(m_page->exportRow()->isVisible());
    // A cancelled export also has to give back the hold that keeps the machine awake.
    EXPECT_FALSE(m_context->keepAwake().isHeld());
}

// The synchronisation menu switches the periodic passes: the row is saved flipped and each
// switch ends with its message; the information dialog opens with the app-mode lines.
TEST_F(ArticlePageTest, PeriodicMenuAndInfo) {
    ArticlePage &page = openPage();
    // No periodic row has been stored yet, and the menu treats that like "N" and offers to start.
    ASSERT_EQ(page.header().menu, (QList<Entry>{Entry::startPeriodic, Entry::info}));
    page.runMenuEntry(Entry::startPeriodic);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 30000));
    EXPECT_EQ(stored().value(QStringLiteral("SYNC_ARTICULOS")), QStringLiteral("S"));
    // The message names the interval from the configuration, so the expected text is built from
    // the same value.
    EXPECT_EQ(messages(), (QList<UserMessage>{success(
                              ArticlePageActions::kPeriodicStarted.arg(Configuration::syncArticulosInterval()))}));
    // The header follows the saved row with a delay, so the stop entry is awaited before it is
    // run. Reading with value(0) also copes with an empty menu in between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.header().menu.value(0) == Entry::stopPeriodic; }, 30000));
    // The earlier message would otherwise end the next wait at once.
    m_sink->messages.clear();
    page.runMenuEntry(Entry::stopPeriodic);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages().isEmpty(); }, 30000));
    EXPECT_EQ(stored().value(QStringLiteral("SYNC_ARTICULOS")), QStringLiteral("N"));
    EXPECT_EQ(messages(), (QList<UserMessage>{{ArticlePageActions::kPeriodicStopped, true, 2, SnackBarType::info}}));
    page.runMenuEntry(Entry::info);
    // Read straight after the menu entry ran, so the dialog has to be open by the time the call
    // returns.
    ASSERT_NE(page.infoDialog(), nullptr);
    EXPECT_EQ(page.infoDialog()->windowTitle(), QStringLiteral("Info de Sincronización"));
}

// "Filtros" opens the panel on the list flow; "Buscar" writes its choices into that flow's
// filter, "Limpiar" the neutral one; in partial mode only the stock groups are drawn.
TEST_F(ArticlePageTest, FilterPanelAppliesToTheListFlow) {
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial);
        // Set before the page is built, so the page and its panel start in the right mode.
        Configuration::setSyncParcial(partial);
        ArticlePage &page = openPage();
        press(QStringLiteral("filter_art"));
        ASSERT_NE(page.filterPanel(), nullptr);
        ArticleFilterPanel &panel = *page.filterPanel();
        // The panel loads the lists for its choices by itself, so it is used once they have
        // arrived.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.listsSettled(); }, 30000));
        using G = ArticleFilterChoices::Group;
        // This is the list flow, so in partial mode the two flags differ and favourites and bulk
        // are hidden, as in the table of the choices test.
        EXPECT_EQ(panel.shownGroups(), partial ? (QList<G>{G::existencias, G::disponible})
                                               : (QList<G>{G::favorito, G::granel, G::existencias, G::disponible}));
        panel.press(G::disponible, QStringLiteral("Si"));
        panel.press(G::existencias, QStringLiteral("Negativa"));
        panel.search();
        FilterArticle expected;
        expected.existencias = QStringLiteral("Negativa");
        EXPECT_EQ(m_context->articles().filter(FlujoProvider::queryArticles), expected);
        panel.clear();
        EXPECT_EQ(m_context->articles().filter(FlujoProvider::queryArticles), FilterArticle{});
        // The panel must leave the picker's flow alone, whose filter is kept apart.
        EXPECT_EQ(m_context->articles().filter(FlujoProvider::querySyncParcialArticles), FilterArticle{});
        closePage();
    }
    // A static setting that would otherwise stay on for the tests that follow.
    Configuration::setSyncParcial(false);
}

// The picker counts its selection in its button, picks by key, and closing it (however it
// closes) empties the selection and puts the picker's filter back to neutral.
TEST_F(ArticlePageTest, PickerSelectionAndClose) {
    EXPECT_EQ(ArticlePickerDialog::confirmText(2), QStringLiteral("Seleccionar 2 Artículo(s)"));
    // Declared before the picker so that it is destroyed after it.
    QWidget host;
    host.resize(1400, 900);
    host.show();
    ArticlePickerDialog picker(*m_context, &host);
    picker.open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return picker.listSettled() && picker.table()->articleModel()->rowCount() > 1; }, 30000));
    const Articulo first = picker.table()->articleModel()->articleAt(0);
    const Articulo second = picker.table()->articleModel()->articleAt(1);
    // Nothing is picked yet, so the button must not accept a press.
    EXPECT_FALSE(picker.dialog()->confirmButton()->acceptsPress());
    picker.setPicked(first, true);
    picker.setPicked(second, true);
    // Picking an article again must not count twice, so the selection stays at 2 and drops to 1
    // when the first is taken out.
    picker.setPicked(first, true); // by key: once
    EXPECT_EQ(picker.selection().size(), 2u);
    EXPECT_TRUE(picker.dialog()->confirmButton()->acceptsPress());
    // The tick box in the table reads the same selection, so it has to change with setPicked()
    // although nobody clicked it.
    EXPECT_EQ(picker.table()->articleModel()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    picker.setPicked(first, false);
    EXPECT_EQ(picker.selection().size(), 1u);
    EXPECT_EQ(picker.table()->articleModel()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The eye of a row (the right half of its cell) opens its details in the assign mode over
    // the picker, without ticking it.
    ArticleTableModel &model = *picker.table()->articleModel();
    // Looks for a row that is not deleted, as a deleted one would open in the rescued mode, which
    // wins over the assign mode.
    int shownRow = -1;
    for (int r = 0; r < model.rowCount() && shownRow < 0; ++r)
        if (!model.articleAt(r).eliminado)
            shownRow = r;
    ASSERT_GE(shownRow, 0);
    const Articulo shown = model.articleAt(shownRow);
    // Ten pixels from the right edge is well inside the right half of the 100 pixel column, where
    // the eye is. A click on the left half would be meant for the tick box.
    const QRect cell = picker.table()->visualRect(model.index(shownRow, 0));
    QTest::mouseClick(picker.table()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 10, cell.center().y()));
    auto *details = picker.dialog()->findChild<ArticleDetailDialog *>();
    ASSERT_NE(details, nullptr);
    // Package and single article have different titles in this mode, so the expected one depends
    // on the row that was found.
    EXPECT_EQ(details->windowTitle(),
              QStringLiteral("Detalle del %1 - Asignar a Sync Parcial")
                  .arg(shown.esPaquete == QLatin1String("S") ? QStringLiteral("Paquete") : QStringLiteral("Artículo")));
    EXPECT_EQ(details->headerButton(), nullptr);
    // Still the one article from before, so the click on the eye did not tick its row.
    EXPECT_EQ(picker.selection().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->settled(); }, 30000));
    details->close();
    FilterArticle filter;
    filter.search = QStringLiteral("taza");
    // Gives the picker's flow a filter that is not neutral, so that the reset on closing can be
    // seen.
    m_context->articles().setFilter(FlujoProvider::querySyncParcialArticles, filter);
    picker.dialog()->pressCancel();
    EXPECT_TRUE(picker.selection().empty());
    EXPECT_TRUE(m_context->articles().filter(FlujoProvider::querySyncParcialArticles).isEmpty());
    // Lets the list's reads end before the picker and its host go out of scope.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.listSettled(); }, 30000));
}

} // namespace
} // namespace corvane::test
