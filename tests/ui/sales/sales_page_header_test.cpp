// The sales page's header on screen, over an application context whose engines are not made
// yet: the controls follow the settings rows and the mode, the menu switches the periodic
// passes, the information dialog follows the service, and sync now does not fail without an
// engine.

#include "state/state_fixture.h"

#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_stores.h"
#include "state/sales_page_state.h"
#include "state/settings_rows.h"
#include "state/sync_service_status.h"
#include "state/ui_state.h"
#include "store/sqlite/corvane_erp_bd.h"
#include "store/sqlite/daos/configuraciones_dao.h"
#include "ui/articles/sync_info_dialog.h"
#include "ui/kit/kit_button.h"
#include "ui/sales/sales_view.h"

#include <QLabel>
#include <QTest>

namespace corvane::test {
namespace {

class SalesPageHeaderTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        Preferences::setEmpresaId(3);
        Preferences::setSucursalId(5);
        Configuration::setSyncVentasInterval(45);
    }
    void TearDown() override {
        m_view.reset();
        StateTest::TearDown();
    }
    void store(const QString &nombre, const QString &valor) {
        Configuracion c;
        c.empresaApiId = 3;
        c.sucursalApiId = 5;
        c.nombre = nombre;
        c.valor = valor;
        ASSERT_TRUE(await(context().stores().sqlite().configuracionesDao().save(c)).has_value());
    }
    SalesView &open() {
        m_view = std::make_unique<SalesView>(context());
        m_view->resize(1280, 800);
        m_view->show();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_view->state().isLoading(); }, 30000));
        return *m_view;
    }
    QString tip(const QString &tag) {
        KitButton *b = m_view->headerButton(tag);
        return b ? b->toolTip() : QStringLiteral("<none>");
    }
    bool messaged(const UserMessage &m) { return messages().contains(m); }

    std::unique_ptr<SalesView> m_view;
};

TEST_F(SalesPageHeaderTest, ControlsMenuAndInfoDialog) {
    store(QStringLiteral("CASH_REGISTER_ID"), QStringLiteral("cr-1"));
    await(context().settings().refresh());
    SalesView &view = open();
    EXPECT_EQ(tip(QStringLiteral("sync_ventas")), QStringLiteral("Sincronizar ahora"));
    EXPECT_TRUE(view.headerButton(QStringLiteral("sync_ventas"))->acceptsPress());
    EXPECT_EQ(tip(QStringLiteral("refresh_ventas")), QStringLiteral("Actualizar"));
    EXPECT_EQ(tip(QStringLiteral("setting_sync_ventas")), QStringLiteral("Configuración de sincronización"));

    view.headerButton(QStringLiteral("filter_ventas"))->click();
    EXPECT_TRUE(view.filterPanel()->isVisible());
    EXPECT_TRUE(view.header().controls.at(2).selected);

    // Start, then stop, from the menu: the row is stored and the menu offers the other entry.
    ASSERT_EQ(view.header().menu, (QList<SyncMenuEntry>{SyncMenuEntry::startPeriodic, SyncMenuEntry::info}));
    view.runMenuEntry(SyncMenuEntry::startPeriodic);
    const UserMessage started = success(QStringLiteral("Sincronización automática de ventas iniciada (cada 45 min)"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaged(started); }, 30000));
    EXPECT_EQ(calls->log, (QStringList{QStringLiteral("sales:stores"), QStringLiteral("sales")}));
    ASSERT_EQ(view.header().menu.value(0), SyncMenuEntry::stopPeriodic);
    view.runMenuEntry(SyncMenuEntry::stopPeriodic);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls->log.last() == QStringLiteral("sales:stop"); }, 30000));
    EXPECT_EQ(view.header().menu.value(0), SyncMenuEntry::startPeriodic);

    // The information dialog in app mode, then in service mode following the service's state.
    view.runMenuEntry(SyncMenuEntry::info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.infoDialog() != nullptr; }, 30000));
    EXPECT_EQ(view.infoDialog()->windowTitle(), QStringLiteral("Info de Sincronización de Ventas"));
    EXPECT_EQ(view.infoDialog()->lineLabels().value(0)->text(), QStringLiteral("No hay sincronización previa"));
    view.infoDialog()->close();

    // Service mode (the rows are read again from its store): the dialog follows the service.
    context().ui().setUseSyncService(true);
    view.runMenuEntry(SyncMenuEntry::info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.infoDialog() && view.infoDialog()->isVisible(); }, 30000));
    SyncInfoDialog *dialog = view.infoDialog();
    auto serviceLine = [&] { return dialog->lineLabels().value(1)->text(); };
    EXPECT_EQ(serviceLine(),
              SyncInfoLines::service(SyncInfoLines::serviceState(context().syncServiceStatus().value())).at(1).text);
    context().syncServiceStatus().value().set(true);
    EXPECT_EQ(serviceLine(), QStringLiteral("El servicio de sincronización está activo."));
    context().syncServiceStatus().value().set(false);
    EXPECT_EQ(serviceLine(), QStringLiteral("El servicio de sincronización está inactivo."));
    dialog->close();
    context().ui().setUseSyncService(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.headerButton(QStringLiteral("sync_ventas")) != nullptr; }, 30000));

    // No engine yet: sync now says the store is not ready.
    m_sink->messages.clear();
    view.headerButton(QStringLiteral("sync_ventas"))->click();
    const UserMessage refused = danger(QStringLiteral("Error en sincronización: Base de datos no inicializada"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messaged(refused); }, 30000));
    EXPECT_EQ(messages().value(0), (UserMessage{SalesPageState::kSyncing, true, 2, SnackBarType::info}));
}

TEST_F(SalesPageHeaderTest, MissingOrUnreadableConfiguration) {
    // The local store keeps no empty values; the Firebird store can hold one.
    Configuracion empty;
    empty.nombre = QStringLiteral("CASH_REGISTER_ID");
    context().settings().configuraciones().set({empty});
    SalesView &view = open();
    EXPECT_EQ(tip(QStringLiteral("sync_ventas")), QStringLiteral("Configuración requerida"));
    EXPECT_FALSE(view.headerButton(QStringLiteral("sync_ventas"))->acceptsPress());

    context().settings().configuraciones().setError(QStringLiteral("sin base"));
    EXPECT_EQ(view.headerButton(QStringLiteral("sync_ventas")), nullptr);
    EXPECT_EQ(tip(QStringLiteral("setting_sync_art_error")), QStringLiteral("Error al cargar configuración"));
    EXPECT_EQ(tip(QStringLiteral("setting_sync_ventas_error")), QStringLiteral("Error al cargar configuración"));
    EXPECT_TRUE(view.header().menu.isEmpty());
    EXPECT_EQ(tip(QStringLiteral("refresh_ventas")), QStringLiteral("Actualizar"));
}

} // namespace
} // namespace corvane::test
