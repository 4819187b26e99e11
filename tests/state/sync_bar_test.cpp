/*
 * Checks the synchronisation bar in two halves. The model half passes hand-made inputs to a build
 * function and compares the resulting view, with its buttons, texts and log requests, without any
 * store or context. The action half presses the toggles on a real context with a recording wiring,
 * and follows a press from the listed row through the save to the engine calls, the user message
 * and the reload. Reading the stored rows goes through the shared settings holder and reloads it,
 * so checks on the holder's state come before that.
 */
#include "state_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "services/tool_stand_ins.h"
#include "state/app_stores.h"
#include "state/configuracion_service.h"
#include "state/settings_rows.h"
#include "state/sync_bar_actions.h"
#include "state/sync_bar_model.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"

namespace corvane::test {
namespace {

using Status = AsyncValueBase::Status;
using Icon = SyncBarButton::Icon;

// Company 3 and branch 5 match the sign-in of the action tests. The id stays unset, so saving such
// a row adds it.
Configuracion row(const QString &nombre, const QString &valor) {
    Configuracion c;
    c.empresaApiId = 3;
    c.sucursalApiId = 5;
    c.nombre = nombre;
    c.valor = valor;
    return c;
}

// The tooltip expected on a control that is switched off because a needed ERP row is missing.
const QString kNeeds = SyncBarModel::kNeedsErp;

// Marks the ERP service, the rows and the service state as ready, so that build() reaches the
// controls. The two lists are separate on purpose: the first enables the buttons, the second tells
// whether a toggle is on.
SyncBarInputs ready(QList<Configuracion> erpRows, QList<Configuracion> rows = {}) {
    SyncBarInputs in;
    in.erp.status = Status::ready;
    in.erpRows = std::move(erpRows);
    in.rows.status = Status::ready;
    in.rowsValue = std::move(rows);
    in.service.status = Status::ready;
    return in;
}

// What a button shows, in one comparable line: label | tooltip | icon | enabled/busy.
QString describe(const SyncBarButton &b) {
    // Indexed by the enum's number, so the order must follow SyncBarButton::Icon, and a new icon
    // needs its name added here.
    static const char *icons[] = {"start", "stop", "log", "unavailable"};
    QString state = b.enabled ? QStringLiteral("on") : QStringLiteral("off");
    // Added even when the busy text is empty, which is why a toggle whose row is being saved reads
    // "on busy:" with nothing after it.
    if (b.busy)
        state += QStringLiteral(" busy:") + b.busyText;
    return b.label + QStringLiteral(" | ") + b.tooltip + QStringLiteral(" | ") +
           QString::fromLatin1(icons[int(b.icon)]) + QStringLiteral(" | ") + state;
}

// Gives two lines per group, the toggle and then its log button: four lines for the two engines,
// two for the single service group.
QStringList describe(const SyncBarView &view) {
    QStringList out;
    for (const SyncBarGroup &g : view.groups)
        out << describe(g.toggle) << describe(g.log);
    return out;
}

// The bar's controls in both modes: labels, tooltips, icons and what enables them.
TEST(SyncBarModelTest, ControlsByModeRowsAndWidth) {
    // The empty value is deliberate: a row has to be present to enable its buttons, not filled in.
    const Configuracion priceList = row(QStringLiteral("LISTA_PRECIO_ERP"), QString());
    const Configuracion cashRegister = row(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("2"));
    const Configuracion articlesOn = row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"));
    // Neither S nor N. Only S counts as on, so this toggle must still offer to start.
    const Configuracion salesOther = row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("x"));
    struct Case {
        const char *name;
        SyncBarInputs in;
        QStringList buttons;
    };
    // Takes the inputs by value and returns the changed copy, so that a table entry can adjust
    // ready() inside one expression.
    auto with = [](SyncBarInputs in, auto change) {
        change(in);
        return in;
    };
    // The price list row enables the articles toggle and both logs, while the cash register row
    // alone is enough for the sales toggle. In service mode the price list decides both buttons,
    // and the cash register does not help. A busy toggle stays enabled in these views; it is the
    // action that ignores a second press.
    const QList<Case> cases = {
        {"wide, both rows off, every ERP row there (an empty price list counts)",
         ready({priceList, cashRegister}),
         {"Sincron. Artículos Automatica |  | start | on", " | Ver log de artículos | log | on",
          "Sincron. Ordenes Automatica |  | start | on", " | Ver log de ordenes de venta | log | on"}},
        {"articles on, sales holding another value counts as off",
         ready({priceList, cashRegister}, {articlesOn, salesOther}),
         {"Detener Sinc. Artículos |  | stop | on", " | Ver log de artículos | log | on",
          "Sincron. Ordenes Automatica |  | start | on", " | Ver log de ordenes de venta | log | on"}},
        {"narrow: icon-only toggles carry their labels as tooltips",
         with(ready({priceList, cashRegister}, {articlesOn}), [](SyncBarInputs &in) { in.narrow = true; }),
         {" | Detener Sinc. Artículos | stop | on", " | Ver log de artículos | log | on",
          " | Sincron. Ordenes Automatica | start | on", " | Ver log de ordenes de venta | log | on"}},
        {"only the cash register: only the sales toggle is enabled, both logs need the price list",
         ready({cashRegister}),
         {"Sincron. Artículos Automatica | " + kNeeds + " | unavailable | off", " | " + kNeeds + " | unavailable | off",
          "Sincron. Ordenes Automatica |  | start | on", " | " + kNeeds + " | unavailable | off"}},
        {"the conditions look at the ERP service's rows, not at the listed rows",
         ready({}, {priceList, cashRegister}),
         {"Sincron. Artículos Automatica | " + kNeeds + " | unavailable | off", " | " + kNeeds + " | unavailable | off",
          "Sincron. Ordenes Automatica | " + kNeeds + " | unavailable | off", " | " + kNeeds + " | unavailable | off"}},
        {"a toggle whose row is being saved is busy",
         with(ready({priceList, cashRegister}), [](SyncBarInputs &in) { in.articlesSaving = true; }),
         {"Sincron. Artículos Automatica |  | start | on busy:", " | Ver log de artículos | log | on",
          "Sincron. Ordenes Automatica |  | start | on", " | Ver log de ordenes de venta | log | on"}},
        {"service mode, stopped; its label stays when narrow",
         with(ready({priceList}),
              [](SyncBarInputs &in) {
                  in.useSyncService = true;
                  // Narrow empties the labels of the two engine toggles and moves them to the
                  // tooltips, but the service toggle keeps its label.
                  in.narrow = true;
              }),
         {"Iniciar Sync Local |  | start | on", " | Ver log del servicio de sincronización | log | on"}},
        {"service mode, running, stop under way",
         with(ready({priceList}),
              [](SyncBarInputs &in) {
                  in.useSyncService = true;
                  in.serviceRunning = true;
                  // Whether the service is running picks the busy text: running and busy means it
                  // is being stopped, not running and busy means it is being started.
                  in.serviceBusy = true;
              }),
         {"Detener Sync Local |  | stop | on busy:Deteniendo Sync Local...",
          " | Ver log del servicio de sincronización | log | on"}},
        {"service mode, start under way",
         with(ready({priceList}),
              [](SyncBarInputs &in) {
                  in.useSyncService = true;
                  in.serviceBusy = true;
              }),
         {"Iniciar Sync Local |  | start | on busy:Iniciando Sync Local...",
          " | Ver log del servicio de sincronización | log | on"}},
        {"service mode without the price list",
         with(ready({cashRegister}), [](SyncBarInputs &in) { in.useSyncService = true; }),
         {"Iniciar Sync Local | " + kNeeds + " | unavailable | off", " | " + kNeeds + " | unavailable | off"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SyncBarView view = SyncBarModel::build(c.in);
        EXPECT_EQ(view.kind, SyncBarView::Kind::controls);
        EXPECT_EQ(describe(view), c.buttons);
    }
}

// What the bar shows instead of its controls, with the exact texts.
TEST(SyncBarModelTest, LoadingAndFailureTexts) {
    struct Case {
        const char *name;
        std::function<void(SyncBarInputs &)> change;
        SyncBarView::Kind kind;
        QString text;
    };
    // A text from below is appended to a fixed beginning, after a space for the ERP service and
    // after a line break for the other two. The loading cases carry a fixed text or, for the ERP
    // service, none at all.
    const QList<Case> cases = {
        {"ERP service loading",
         [](SyncBarInputs &in) { in.erp.status = Status::loading; },
         SyncBarView::Kind::spinner,
         {}},
        {"ERP service failed, whatever the mode",
         [](SyncBarInputs &in) {
             // The rows and the service state are ready and service mode is on, yet the ERP
             // failure is what the bar shows. It is therefore decided before the mode matters.
             in.erp = {Status::failed, QStringLiteral("sin red")};
             in.useSyncService = true;
         },
         SyncBarView::Kind::erpFailed, QStringLiteral("Conexion fallida con Velnor API: sin red")},
        {"rows loading", [](SyncBarInputs &in) { in.rows.status = Status::loading; }, SyncBarView::Kind::message,
         QStringLiteral("Cargando configuración de sincronización...")},
        {"rows failed",
         [](SyncBarInputs &in) {
             in.rows = {Status::failed, QStringLiteral("bloqueada")};
         },
         SyncBarView::Kind::failure, QStringLiteral("Error al cargar configuración de sincronización:\nbloqueada")},
        {"service state loading",
         [](SyncBarInputs &in) {
             // The ERP service and the rows stay ready here, so the message can only come from the
             // service state.
             in.useSyncService = true;
             in.service.status = Status::loading;
         },
         SyncBarView::Kind::message, QStringLiteral("Obteniendo estado del servicio de sincronización...")},
        {"service state failed",
         [](SyncBarInputs &in) {
             in.useSyncService = true;
             in.service = {Status::failed, QStringLiteral("sc.exe")};
         },
         SyncBarView::Kind::failure, QStringLiteral("Error al obtener estado del servicio de sincronización:\nsc.exe")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so one change does not leak into the next. The price list row
        // would enable buttons, which makes the empty group list a real check.
        SyncBarInputs in = ready({row(QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"))});
        c.change(in);
        const SyncBarView view = SyncBarModel::build(in);
        EXPECT_EQ(view.kind, c.kind);
        EXPECT_EQ(view.text, c.text);
        EXPECT_TRUE(view.groups.isEmpty());
    }
}

// The log buttons open the viewer on the right log.
TEST(SyncBarModelTest, LogButtonsOpenTheirLogs) {
    // A fixed base folder makes the service log's full path predictable.
    AppPaths::setBaseDirForTests(QStringLiteral("/opt/corvane"));
    SyncBarInputs in = ready({row(QStringLiteral("LISTA_PRECIO_ERP"), QStringLiteral("1"))});
    SyncBarView view = SyncBarModel::build(in);
    ASSERT_EQ(view.groups.size(), 2);
    // The engine logs are picked by a tag and leave the path empty. The service log below does the
    // opposite, with a path and no tag.
    EXPECT_EQ(
        view.groups.at(0).log.log,
        (LogViewRequest{QStringLiteral("Log General de articulos"), QStringLiteral("[DESKTOP_SYNC_ARTICLE]"), {}}));
    EXPECT_EQ(view.groups.at(1).log.log,
              (LogViewRequest{
                  QStringLiteral("Log General de ordenes de venta"), QStringLiteral("[DESKTOP_SYNC_SALES]"), {}}));
    // The same inputs with the mode switched: the two engine groups give way to the single service
    // group.
    in.useSyncService = true;
    view = SyncBarModel::build(in);
    ASSERT_EQ(view.groups.size(), 1);
    // The service log's name ends in the current day as eight digits, so the expected path has to
    // be put together at run time.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(view.groups.at(0).log.log,
              (LogViewRequest{QStringLiteral("Log Servicio Sincronizador"),
                              {},
                              QStringLiteral("/opt/corvane/CorvaneServices/logs/logSincronizadorCorvaneERP") + day +
                                  QStringLiteral(".log")}));
    AppPaths::setBaseDirForTests({});
}

class SyncBarActionsTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        // Two different intervals, so a start message that took the other engine's number would be
        // noticed: 20 belongs to articles and 45 to sales.
        Configuration::setSyncArticulosInterval(20);
        Configuration::setSyncVentasInterval(45);
    }
    ConfiguracionesDao &dao() { return context().stores().sqlite().configuracionesDao(); }
    // Reads through refresh(), which reloads the shared holder. Call it after checking the
    // holder's status, generation or value, since it changes them.
    QStringList storedRows() {
        QStringList out;
        for (const Configuracion &r : await(context().settings().refresh()))
            out.append(r.nombre + QLatin1Char('=') + r.valor);
        return out;
    }
};

// Each toggle on the local store: the stored row, what the engines were asked, and exactly
// what the user is told.
TEST_F(SyncBarActionsTest, TogglesSaveTheirRowThenSwitchTheEngine) {
    // A template with the text left empty; the helper below fills in a copy for each expected
    // message.
    const UserMessage alert = UserMessage{{}, true, 2, SnackBarType::alert};
    auto alertOf = [&](const QString &text) {
        UserMessage m = alert;
        m.text = text;
        return m;
    };
    // The flag articles chooses which toggle is pressed, and engine is the exact call log expected
    // from the wiring, in order.
    struct Case {
        const char *name;
        QList<Configuracion> stored;
        bool articles;
        QStringList rowsAfter;
        QStringList engine;
        QList<UserMessage> messages;
    };
    // A toggle turns S into N, and a missing row or another value into S. In the last case the
    // first sales row, S, decides that sales are on, so the press stops them; the second row held
    // N already, and both read N afterwards. An articles start by the user is recorded as
    // "articles:activate", unlike the plain "articles" of the program's start-up.
    const QList<Case> cases = {
        {"articles, no row yet: made with S, started as the user's choice",
         {},
         true,
         {"SYNC_ARTICULOS=S"},
         {"articles:stores", "articles:activate"},
         {success(QStringLiteral("Sincronización automática de Artículos iniciada (cada 20 min)"))}},
        {"articles on: stopped",
         {row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"))},
         true,
         {"SYNC_ARTICULOS=N"},
         {"articles:stores", "articles:stop"},
         {alertOf(QStringLiteral("Sincronización automática de Artículos detenida"))}},
        {"articles holding another value: started",
         {row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("?"))},
         true,
         {"SYNC_ARTICULOS=S"},
         {"articles:stores", "articles:activate"},
         {success(QStringLiteral("Sincronización automática de Artículos iniciada (cada 20 min)"))}},
        {"sales off: started, the message after the start",
         {row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))},
         false,
         {"SYNC_VENTAS=S"},
         {"sales:stores", "sales"},
         {success(QStringLiteral("Sincronización automática de ventas iniciada (cada 45 min)"))}},
        {"sales on: stopped",
         {row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("S")),
          row(QStringLiteral("SYNC_VENTAS"), QStringLiteral("N"))},
         false,
         {"SYNC_VENTAS=N", "SYNC_VENTAS=N"},
         {"sales:stores", "sales:stop"},
         {alertOf(QStringLiteral("Sincronización automática de ventas detenida"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // restart() replaced the preferences, so the sign-in and the intervals from SetUp have to
        // be written again.
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Configuration::setSyncArticulosInterval(20);
        Configuration::setSyncVentasInterval(45);
        // The SQLite file survives restart(), so the rows of the previous case are deleted one by
        // one, and each deletion must report exactly one row.
        for (const Configuracion &r : await(dao().getList()))
            ASSERT_EQ(await(dao().deleteById(*r.id)), 1);
        for (const Configuracion &r : c.stored)
            ASSERT_TRUE(await(dao().save(r)).has_value());
        // The toggle decides from the listed rows, not from the file, so rows planted through the
        // DAO must be loaded before the press.
        await(context().settings().refresh());
        // Built after restart() and destroyed at the end of the pass, so it never outlives the
        // context it refers to.
        SyncBarActions actions(context());
        // Only the chosen branch of the conditional is evaluated, so one toggle is pressed and the
        // other is never started.
        await(c.articles ? actions.toggleArticles() : actions.toggleSales());
        // Order counts: the stores are handed over before the engine is switched, so the engine
        // starts or stops with the current ones.
        EXPECT_EQ(calls->log, c.engine);
        EXPECT_EQ(calls->sqlite, &context().stores().sqlite());
        EXPECT_EQ(messages(), c.messages);
        // The rows were read again after the switch.
        EXPECT_EQ(context().settings().configuraciones().status(), Status::ready);
        EXPECT_EQ(storedRows(), c.rowsAfter);
        EXPECT_FALSE(actions.articlesSaving() || actions.salesSaving());
    }
}

// A row that cannot be saved touches no engine, reloads nothing, and says so.
TEST_F(SyncBarActionsTest, FailedSaveLeavesTheEngineAlone) {
    const Configuracion stored = *await(dao().save(row(QStringLiteral("SYNC_ARTICULOS"), QStringLiteral("S"))));
    Configuracion gone = stored;
    gone.id = 999;
    // Puts a row with an unknown id straight into the list. The toggle takes it for the stored
    // row, and its save then fails.
    context().settings().configuraciones().set({gone});
    // Read after set(), which starts a new generation itself. An equal number after the press
    // proves that nothing was reloaded or set.
    const quint64 generation = context().settings().configuraciones().generation();
    SyncBarActions actions(context());
    await(actions.toggleArticles());
    EXPECT_TRUE(calls->log.isEmpty());
    // Two texts in this order: the general one from the service, then the one that names the row.
    EXPECT_EQ(messages(),
              (QList<UserMessage>{danger(ConfiguracionService::kNotSaved),
                                  danger(QStringLiteral("Error al guardar la configuración SYNC_ARTICULOS"))}));
    EXPECT_EQ(context().settings().configuraciones().generation(), generation);
    // The listed row keeps its stored value.
    EXPECT_EQ(context().settings().configuraciones().value()->at(0).valor, QStringLiteral("S"));
    // Comes last because it reloads the list. It shows that the real row was left at S.
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("SYNC_ARTICULOS=S")});
}

// While a toggle's row is being saved the toggle is busy, and a second press does nothing.
TEST_F(SyncBarActionsTest, SecondPressWhileSavingIsIgnored) {
    await(context().settings().refresh());
    SyncBarActions actions(context());
    QList<bool> busy;
    // Holds the second press, so that it can be awaited later, and also marks that it was made, so
    // the handler does not press again.
    std::optional<QCoro::Task<void>> second;
    // The second press comes while the first one's row is being saved.
    QObject::connect(&actions, &SyncBarActions::busyChanged, [&] {
        // Runs inside the signal of the first press, at the moment its flag goes up. That places
        // the second press in the middle of the save without any timing.
        busy.append(actions.articlesSaving());
        if (actions.articlesSaving() && !second)
            second.emplace(actions.toggleArticles());
    });
    await(actions.toggleArticles());
    ASSERT_TRUE(second.has_value());
    // The second press is awaited as well, so whatever it might have done has happened before the
    // checks.
    await(std::move(*second));
    // One rise and one fall: an accepted second press would have added its own pair. It could also
    // have turned the row back to N and added further engine calls.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_EQ(storedRows(), QStringList{QStringLiteral("SYNC_ARTICULOS=S")});
    EXPECT_EQ(calls->log, (QStringList{QStringLiteral("articles:stores"), QStringLiteral("articles:activate")}));
}

// The service switch against the service tool stand-ins: its message, and the service state
// asked again afterwards.
TEST_F(SyncBarActionsTest, ServiceStartAndStop) {
    struct Case {
        const char *name;
        QByteArray state; // empty: not installed
        // What the caller believes, passed to toggleService() to choose between stop and start. It
        // can differ from the real state, as in the case where the service is not installed.
        bool running;
        QString message;
        SnackBarType type;
        bool runningAfter;
    };
    const QList<Case> cases = {
        {"stop a running service", "4  RUNNING", true, QStringLiteral("Servicio sincronizador detenido"),
         SnackBarType::success, false},
        {"stop a service that is not installed",
         {},
         true,
         QStringLiteral("El servicio no está instalado."),
         SnackBarType::danger,
         false},
        {"start without the Firebird settings", "1  STOPPED", false, QStringLiteral("Error iniciando servicio: "),
         SnackBarType::danger, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Made anew in each pass, after the restart, so a state left by the previous case is not
        // seen.
        ToolStandIns tools;
        ASSERT_TRUE(tools.isValid());
        if (!c.state.isEmpty())
            tools.put(QStringLiteral("state"), c.state);
        context().ui().setUseSyncService(true);
        const bool before = await(context().syncServiceStatus().refresh());
        // A state beginning with 4 counts as running. "1  STOPPED" and the missing service both
        // give false.
        EXPECT_EQ(before, c.state.startsWith("4"));
        SyncBarActions actions(context());
        QList<bool> busy;
        QObject::connect(&actions, &SyncBarActions::busyChanged, [&] { busy.append(actions.serviceBusy()); });
        await(actions.toggleService(c.running));
        ASSERT_EQ(messages().size(), 1);
        // Compared by prefix, because the start error goes on with its cause after the colon.
        EXPECT_TRUE(messages().at(0).text.startsWith(c.message)) << messages().at(0).text.toStdString();
        EXPECT_EQ(messages().at(0).type, c.type);
        EXPECT_EQ(busy, (QList<bool>{true, false}));
        const AsyncValue<bool> &status = context().syncServiceStatus().value();
        EXPECT_EQ(status.status(), Status::ready);
        // In the second case the press was made with running set to true, and the state asked
        // again afterwards corrects it to false.
        EXPECT_EQ(status.value(), std::optional<bool>(c.runningAfter));
        // The refresh before the press made the first generation, so at least 2 proves that the
        // state was asked again.
        EXPECT_GE(status.generation(), 2u);
    }
}

} // namespace
} // namespace corvane::test
