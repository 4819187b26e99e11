// The sales page's header: its controls by the settings rows and the mode, the texts of a
// manual pass and of the information dialog, and the periodic switch on the local store.

#include "state_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/configuracion_service.h"
#include "state/sales_header_actions.h"
#include "state/sales_header_model.h"
#include "state/sales_page_state.h"
#include "state/settings_rows.h"
#include "state/sync_bar_model.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "sync/sales/desktop_ventas_sync_service.h"

namespace corvane::test {
namespace {

using Rows = SalesHeaderInputs::Rows;
using Tone = SyncInfoLine::Tone;

// Company 3 and branch 5 match what prepare() puts in Preferences and what storedRows() asks for;
// a row built with other ids would drop out of those lookups.
Configuracion row(const QString &nombre, const QString &valor) {
    Configuracion c;
    c.empresaApiId = 3;
    c.sucursalApiId = 5;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

// One control in one comparable line: tag | tooltip, then "inert", "selected" or "progress".
QStringList describe(const SalesHeaderView &view) {
    QStringList out;
    for (const SalesHeaderControl &c : view.controls) {
        // A progress control is reduced to one word, so its tag and tooltip are not compared. The
        // loading case therefore checks just that progress stands at the first and last positions.
        if (c.progress) {
            out << QStringLiteral("progress");
            continue;
        }
        out << c.tag + QStringLiteral(" | ") + c.toolTip + (c.acts ? QString() : QStringLiteral(" | inert")) +
                   (c.selected ? QStringLiteral(" | selected") : QString());
    }
    return out;
}

// Compares the entries by their displayed text, so a wrong label fails as well as a wrong entry or
// order.
QStringList menuTexts(const SalesHeaderView &view) {
    QStringList out;
    for (SyncMenuEntry e : view.menu)
        out << syncMenuText(e);
    return out;
}

// Feeds SalesHeaderView::build() plain inputs, with no store or engine behind them. The cash
// register row decides whether sync now acts, the first SYNC_VENTAS row decides between start and
// stop, and service mode leaves the information entry alone in the menu.
TEST(SalesHeaderModelTest, ControlsAndMenuBySettingsRowsAndMode) {
    const Configuracion cash = row(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
    const Configuracion emptyCash = row(QStringLiteral("CASH_REGISTER_ID"), QString());
    const Configuracion on = row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"));
    const Configuracion off = row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"));
    const QString syncNow = QStringLiteral("sync_ventas | Sincronizar ahora");
    // Same tag as syncNow: without a cash register value the button keeps its place but changes
    // its tooltip and does nothing. A row with an empty value counts like a missing row.
    const QString required = QStringLiteral("sync_ventas | Configuración requerida | inert");
    const QString refresh = QStringLiteral("refresh_ventas | Actualizar");
    const QString filters = QStringLiteral("filter_ventas | Filtros");
    const QString menu = QStringLiteral("setting_sync_ventas | Configuración de sincronización");
    const QString start = QStringLiteral("Iniciar Sincron. automática");
    const QString stop = QStringLiteral("Detener Sincron. automática");
    const QString info = QStringLiteral("Info Sincronización");
    struct Case {
        const char *name;
        SalesHeaderInputs in;
        QStringList controls;
        QStringList menu;
        // The valor of the sales row the view should carry; nullopt means the view has no such
        // row, which differs from a row holding an empty value.
        std::optional<QString> salesRow;
    };
    // Rows are given in list order, and that order matters: with {cash, on, off} the first
    // SYNC_VENTAS row holds S, so the menu offers stop and the later N is ignored.
    const QList<Case> cases = {
        {"rows loading: progress in place of sync now and the menu",
         {.rows = Rows::loading},
         {QStringLiteral("progress"), refresh, filters, QStringLiteral("progress")},
         {},
         std::nullopt},
        {"rows failed: two inert buttons",
         {.rows = Rows::failed},
         {QStringLiteral("setting_sync_art_error | Error al cargar configuración | inert"), refresh, filters,
          QStringLiteral("setting_sync_ventas_error | Error al cargar configuración | inert")},
         {},
         std::nullopt},
        {"configured, no sales row: start offered",
         {.configuraciones = {cash}},
         {syncNow, refresh, filters, menu},
         {start, info},
         std::nullopt},
        {"no cash register row", {.configuraciones = {off}}, {required, refresh, filters, menu}, {start, info}, "N"},
        {"cash register row without value",
         {.configuraciones = {emptyCash, on}},
         {required, refresh, filters, menu},
         {stop, info},
         "S"},
        {"periodic on, first sales row counts",
         {.configuraciones = {cash, on, off}},
         {syncNow, refresh, filters, menu},
         {stop, info},
         "S"},
        {"filter panel shown",
         {.configuraciones = {cash}, .showFilters = true},
         {syncNow, refresh, filters + QStringLiteral(" | selected"), menu},
         {start, info},
         std::nullopt},
        {"service mode: only the information",
         {.configuraciones = {cash, on}, .useSyncService = true},
         {syncNow, refresh, filters, menu},
         {info},
         "S"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SalesHeaderView view = SalesHeaderView::build(c.in);
        EXPECT_EQ(describe(view), c.controls);
        EXPECT_EQ(menuTexts(view), c.menu);
        EXPECT_EQ(view.salesRow ? std::optional<QString>(view.salesRow->valor) : std::nullopt, c.salesRow);
    }
}

// Checks the pure mapping from a pass result to a message type and text. The outcome kind outranks
// the success flag: the last case has the flag true and a count of 2, yet its kind is failed, so
// the message is a danger one.
TEST(SalesHeaderTextsTest, SyncNowOutcomes) {
    using K = PassOutcomeKind;
    struct Case {
        const char *name;
        // Filled by position: error text, success flag, two counts, outcome kind. The first count
        // is the one quoted on success, so 3 gives "3 ventas procesadas" and 0 gives "Sin ventas
        // nuevas". A failure with no text falls back to "Desconocido".
        VentasSyncResult result;
        SnackBarType type;
        QString text;
    };
    const QList<Case> cases = {
        {"nothing new",
         {std::nullopt, true, 0, 0, K::completed},
         SnackBarType::success,
         QStringLiteral("Sincronización completada: Sin ventas nuevas")},
        {"three fetched",
         {std::nullopt, true, 3, 0, K::completed},
         SnackBarType::success,
         QStringLiteral("Sincronización completada: 3 ventas procesadas")},
        {"locked",
         {DesktopVentasSyncService::kBusy, false, 0, 0, K::skipped},
         SnackBarType::danger,
         QStringLiteral("Error en sincronización: Ya hay una sincronización en proceso")},
        {"cancelled",
         {QStringLiteral("Sincronización de ventas cancelada"), false, 0, 0, K::cancelled},
         SnackBarType::danger,
         QStringLiteral("Error en sincronización: Sincronización de ventas cancelada")},
        {"failed without a text",
         {std::nullopt, false, 0, 0, K::failed},
         SnackBarType::danger,
         QStringLiteral("Error en sincronización: Desconocido")},
        {"a failed pass that claims success is still a failure",
         {QStringLiteral("Error al enviar ventas a Velnor: x"), true, 2, 0, K::failed},
         SnackBarType::danger,
         QStringLiteral("Error en sincronización: Error al enviar ventas a Velnor: x")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [type, text] = SalesPageState::syncNowMessage(c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(text, c.text);
    }
}

TEST(SalesHeaderTextsTest, InfoLinesInAppMode) {
    // The closing line is the same with or without a previous pass; its 30 comes from the interval
    // argument given to sales() below.
    const SyncInfoLine frequency{
        QStringLiteral(
            "Frecuencia: Cada 30 minutos\nSolo mientras app esté abierta (desktop)\nSolo con conexión a internet"),
        Tone::muted, 12, false};
    // With no previous pass there is no time to add the interval to, so the list has no line for
    // the next one.
    EXPECT_EQ(
        SyncInfoLines::sales(std::nullopt, 30),
        (QList<SyncInfoLine>{{QStringLiteral("No hay sincronización previa"), Tone::muted, 14, false}, frequency}));
    // The next pass is the last one plus the interval: 23:50:05 plus 30 minutes is 00:20:05, which
    // also moves the date from 30 to 31 March. A sum on the time alone would show the wrong day.
    EXPECT_EQ(
        SyncInfoLines::sales(QDateTime(QDate(2025, 3, 30), QTime(23, 50, 5)), 30),
        (QList<SyncInfoLine>{{QStringLiteral("Última sincronización:\n30/03/2025 23:50:05"), Tone::muted, 14, false},
                             {QStringLiteral("Próxima sincronización:\n31/03/2025 00:20:05"), Tone::green, 14, true},
                             frequency}));
}

// Runs the header's actions against the SQLite settings table and the settings service. Rows go in
// through the DAO, the actions run, and the results are read from the table, the service's list,
// the engine call log and the messages.
class SalesHeaderActionsTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        prepare();
    }
    // Kept apart from SetUp() because tests that call restart() for each case must run it again
    // before storing rows. The 45 minutes reappear in the expected start message and in the
    // information lines.
    void prepare() {
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Configuration::setSyncVentasInterval(45);
    }
    ConfiguracionesDao &dao() { return context().stores().sqlite().configuracionesDao(); }
    // Leaves the table holding exactly the given rows. The ASSERT macros return from this helper
    // and not from the calling test, so after a failure here the test still goes on with whatever
    // was stored.
    void storeOnly(const QList<Configuracion> &rows) {
        for (const Configuracion &r : await(dao().getList()))
            ASSERT_EQ(await(dao().deleteById(*r.id)), 1);
        for (const Configuracion &r : rows)
            ASSERT_TRUE(await(dao().save(r)).has_value());
        // The rows were written straight through the DAO, so the service has to read them again
        // before listed() or a view built from its list can show them.
        await(context().settings().refresh());
    }
    // Reads the table and not the service's list, so it shows what was really saved for company 3
    // and branch 5.
    QStringList storedRows() {
        QStringList out;
        for (const Configuracion &r : await(dao().getList(3, 5)))
            out.append(r.nombre + QLatin1Char('=') + r.valor);
        return out;
    }
    // The row as the settings service currently lists it. An absent list is treated as empty,
    // which gives nullopt here; callers that dereference the result must have stored a SYNC_VENTAS
    // row first.
    std::optional<Configuracion> listed() {
        return SyncBarModel::firstRow(context().settings().configuraciones().value().value_or(QList<Configuracion>{}),
                                      QStringLiteral("SYNC_VENTAS"));
    }
};

// The menu's start and stop: the row is stored first, then the engine follows, then the
// page's message; the rows are read again so the menu offers the other entry.
TEST_F(SalesHeaderActionsTest, PeriodicStartAndStopSaveTheRowFirst) {
    const UserMessage stopped{QStringLiteral("Sincronización automática de ventas detenida"), true, 2,
                              SnackBarType::info};
    const UserMessage started = success(QStringLiteral("Sincronización automática de ventas iniciada (cada 45 min)"));
    struct Case {
        const char *name;
        QList<Configuracion> stored;
        bool start;
        QStringList rowsAfter;
        // The exact engine calls in order. A start hands over the stores before it starts the
        // sales timer; a stop makes a single call and hands over nothing.
        QStringList engine;
        QList<UserMessage> messages;
    };
    const QList<Case> cases = {
        {"no row yet: made with S", {}, true, {"SYNC_VENTAS=S"}, {"sales:stores", "sales"}, {started}},
        {"row N: started",
         {row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))},
         true,
         {"SYNC_VENTAS=S"},
         {"sales:stores", "sales"},
         {started}},
        {"row S: stopped",
         {row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S"))},
         false,
         {"SYNC_VENTAS=N"},
         {"sales:stop"},
         {stopped}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The call log and the messages are compared whole at the end of each case, so nothing may
        // be left over from the case before.
        restart();
        prepare();
        storeOnly(c.stored);
        // The engine getter returns null, so no pass can run through this page; starting and
        // stopping are judged by the call log instead.
        SalesPageState page([] { return nullptr; }, context().messages());
        SalesHeaderActions actions(context(), page);
        // Taken before the action, as the menu would have it. In the first case it is nullopt, so
        // starting has to create the row and not update one.
        const std::optional<Configuracion> before = listed();
        await(c.start ? actions.startPeriodicSync(before) : actions.stopSync(before));
        EXPECT_EQ(storedRows(), c.rowsAfter);
        EXPECT_EQ(calls->log, c.engine);
        EXPECT_EQ(messages(), c.messages);
        const SalesHeaderView view = SalesHeaderView::build(
            {.configuraciones = context().settings().configuraciones().value().value_or(QList<Configuracion>{})});
        // The view is built from the service's list after the action, so this also shows that the
        // list was refreshed. QList::value gives a default entry for an empty menu, which keeps
        // the access in range.
        EXPECT_EQ(view.menu.value(0), c.start ? SyncMenuEntry::stopPeriodic : SyncMenuEntry::startPeriodic);
    }
}

// A row that cannot be stored leaves the timer as the stored row says, and no start or stop
// message follows the save's own.
TEST_F(SalesHeaderActionsTest, FailedSaveLeavesTheEngineAlone) {
    for (bool start : {true, false}) {
        SCOPED_TRACE(start);
        restart();
        prepare();
        // Stores the opposite of what the action would write, N before a start and S before a
        // stop, so a write that got through would show in the final check.
        storeOnly({row(QStringLiteral("SYNC_VENTAS"), start ? QStringLiteral("N") : QStringLiteral("S"))});
        Configuracion gone = *listed();
        // The copy keeps the row's name and value but points to an id the table does not hold,
        // which makes the save fail while the real row stays untouched.
        gone.id = 999;
        SalesPageState page([] { return nullptr; }, context().messages());
        SalesHeaderActions actions(context(), page);
        await(start ? actions.startPeriodicSync(gone) : actions.stopSync(gone));
        // An empty log rules out the store hand-over too, which a successful start makes before
        // the timer call.
        EXPECT_TRUE(calls->log.isEmpty());
        EXPECT_EQ(messages(),
                  (QList<UserMessage>{danger(ConfiguracionService::kNotSaved),
                                      danger(QStringLiteral("Error al guardar la configuración SYNC_VENTAS"))}));
        EXPECT_EQ(listed()->valor, start ? QStringLiteral("N") : QStringLiteral("S"));
    }
}

// The information dialog's last pass, read from the SQLite stamp row in both modes, and its
// lines in each mode.
TEST_F(SalesHeaderActionsTest, InfoDialogLastPassAndModes) {
    SalesPageState page([] { return nullptr; }, context().messages());
    SalesHeaderActions actions(context(), page);
    struct Case {
        const char *name;
        // nullopt stores no row at all, while "ayer" stores a row whose value does not parse. Both
        // must give no last pass, and neither may raise an error.
        std::optional<QString> stamp;
        std::optional<QDateTime> last;
    };
    const QList<Case> cases = {
        {"no stamp row", std::nullopt, std::nullopt},
        {"not a date", QStringLiteral("ayer"), std::nullopt},
        {"ISO-8601", QStringLiteral("2025-03-30T10:15:00"), QDateTime(QDate(2025, 3, 30), QTime(10, 15))},
        {"with milliseconds", QStringLiteral("2025-03-30T10:15:00.250"),
         QDateTime(QDate(2025, 3, 30), QTime(10, 15, 0, 250))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeOnly(c.stamp ? QList<Configuracion>{row(DesktopVentasSyncService::kStampRow, *c.stamp)}
                          : QList<Configuracion>{});
        // The same stored stamp is read under both modes, so the mode may change the dialog's
        // lines but not the last pass.
        for (bool serviceMode : {false, true}) {
            context().ui().setUseSyncService(serviceMode);
            EXPECT_EQ(await(actions.lastSync()), c.last);
        }
    }
    // App mode takes its interval from the configuration, 45 here. Service mode takes its lines
    // from the service status: a value of false reads as inactive, and an error reads as failed.
    context().ui().setUseSyncService(false);
    EXPECT_EQ(actions.infoLines(std::nullopt), SyncInfoLines::sales(std::nullopt, 45));
    context().ui().setUseSyncService(true);
    context().syncServiceStatus().value().set(false);
    EXPECT_EQ(actions.infoLines(std::nullopt), SyncInfoLines::service(SyncInfoLines::ServiceState::inactive));
    context().syncServiceStatus().value().setError(QStringLiteral("sin servicio"));
    EXPECT_EQ(actions.infoLines(std::nullopt), SyncInfoLines::service(SyncInfoLines::ServiceState::failed));
    // Covers the whole test: neither the unreadable stamp nor the failed service status may put a
    // message on screen.
    EXPECT_TRUE(messages().isEmpty());
}

// Before the engines exist (the stores not handed over yet), sync now hands the stores and,
// with no engine to run it, says the store is not ready instead of failing.
TEST_F(SalesHeaderActionsTest, SyncNowWithoutAnEngine) {
    // The getter is a lambda, so the engine is looked up when the page needs it and not when the
    // page is built. That lets a page built early use an engine that appears later.
    SalesPageState page([this] { return context().engines().sales(); }, context().messages());
    SalesHeaderActions actions(context(), page);
    await(actions.syncNow());
    EXPECT_EQ(calls->log, QStringList{QStringLiteral("sales:stores")});
    // Three messages in order: the pass is announced, the pass fails for lack of a store, and the
    // reload that follows the pass fails for the same reason with its own text.
    EXPECT_EQ(messages(),
              (QList<UserMessage>{{SalesPageState::kSyncing, true, 2, SnackBarType::info},
                                  danger(QStringLiteral("Error en sincronización: Base de datos no inicializada")),
                                  danger(QStringLiteral("Error al cargar las ventas desde BD local: Exception: Base "
                                                        "de datos no inicializada"))}));
}

} // namespace
} // namespace corvane::test
