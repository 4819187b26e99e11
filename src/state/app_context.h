#pragma once

#include "state/engine_wiring.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace corvane {

class AppStores;
class ArticleActions;
class ArticleList;
class ArticleRegistration;
class ArticuloSyncController;
class ErpLoginForm;
class ErpSaleSettings;
class ErpService;
class ExportJob;
class KeepAwake;
class LoginForm;
class PlatformBranches;
class SettingsRows;
class SnackbarService;
class SyncServiceStatus;
class UiState;

// The application's state: owns the stores, the holders of shared state and the engine
// wiring, each made once and wired to the others here, by hand. Lives as long as the window.
class AppContext : public QObject {
    Q_OBJECT

public:
    static inline const QString kFirebirdUnreachable =
        QStringLiteral("No se pudo conectar a Firebird. Configura la conexión en Configuración → Base de datos");
    static inline const QString kMigrated = QStringLiteral("Base de datos SQLite migrada correctamente.");
    static inline const QString kMigrationFailed = QStringLiteral("Error al migrar la base de datos SQLite: ");

    // Needs the preference stores loaded. Without a wiring the engines' own is used.
    explicit AppContext(std::unique_ptr<EngineWiring> wiring = {}, QObject *parent = nullptr);
    ~AppContext() override;

    SnackbarService &messages() { return *m_messages; }
    UiState &ui() { return *m_ui; }
    AppStores &stores() { return *m_stores; }
    SettingsRows &settings() { return *m_settings; }
    LoginForm &loginForm() { return *m_loginForm; }
    PlatformBranches &branches() { return *m_branches; }
    EngineWiring &engines() { return *m_engines; }
    // Whether the external sync service is installed and running.
    SyncServiceStatus &syncServiceStatus() { return *m_serviceStatus; }
    ErpSaleSettings &erpSaleSettings() { return *m_erpSale; }
    ErpLoginForm &erpLogin() { return *m_erpLogin; }
    // The one ERP facade, rebuilt from the settings rows.
    ErpService &erp() { return *m_erp; }
    ArticuloSyncController &articleSync() { return *m_articleSync; }
    // The article table's lists, its one-article actions and the registration of articles.
    ArticleList &articles() { return *m_articles; }
    ArticleActions &articleActions() { return *m_articleActions; }
    ArticleRegistration &articleRegistration() { return *m_articleRegistration; }
    // The spreadsheet export of the catalogue: one job for the whole program, kept across
    // rebuilds of the ERP facade; signing out cancels it.
    ExportJob &exportJob() { return *m_export; }
    KeepAwake &keepAwake() { return *m_keepAwake; }

    // The start-up wiring, once after the first frame: starts the migration, connects Firebird
    // in its mode, hands the stores to the engines and, on SQLite, starts the periodic passes
    // that the settings rows switch on once the migration is done. Completes once the stores
    // are handed over; the rest goes on by itself. Reports only to the log.
    QCoro::Task<void> startUp();
    // Completes when the part of start-up that runs after the migration has ended.
    QCoro::Task<void> startUpSettled();

    // Cancels a running export and waits for its end, lets go of the engines and closes the
    // stores (at the end of the program). A Firebird
    // attach of the start-up still pending is cut short and the start-up ends quietly.
    QCoro::Task<void> shutdown();

signals:
    void startUpFinished();

private:
    QCoro::Task<void> startPeriodicAfterMigration();
    void finishStartUp();

    std::unique_ptr<SnackbarService> m_messages;
    std::unique_ptr<UiState> m_ui;
    std::unique_ptr<AppStores> m_stores;
    std::unique_ptr<SettingsRows> m_settings;
    std::unique_ptr<LoginForm> m_loginForm;
    std::unique_ptr<PlatformBranches> m_branches;
    std::unique_ptr<EngineWiring> m_engines;
    std::unique_ptr<SyncServiceStatus> m_serviceStatus;
    std::unique_ptr<ErpSaleSettings> m_erpSale;
    std::unique_ptr<ErpLoginForm> m_erpLogin;
    std::unique_ptr<ErpService> m_erp;
    std::unique_ptr<ArticuloSyncController> m_articleSync;
    std::unique_ptr<ArticleList> m_articles;
    std::unique_ptr<ArticleActions> m_articleActions;
    std::unique_ptr<ArticleRegistration> m_articleRegistration;
    std::unique_ptr<KeepAwake> m_keepAwake;
    std::unique_ptr<ExportJob> m_export;
    bool m_startedUp = false;
    bool m_settled = false;
    bool m_shuttingDown = false;
};

} // namespace corvane
