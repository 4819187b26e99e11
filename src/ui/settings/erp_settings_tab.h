#pragma once

#include "state/erp_sale_settings.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace corvane {

class ApiVelnorService;
class AppContext;
class AsyncDropdownRow;
class ErpLoginCard;
class KitButton;
class ModalBarrier;
class TextFormField;

// The "Velnor" tab of the settings page: the ERP branch id and the five sale settings, saved as
// settings rows; covered by the ERP login card while the rows hold no ERP account, or by the
// database notice while the sync-service mode is on without a Firebird connection set. Shows
// the loading indicator or the error notice while the ERP facade loads or failed.
class ErpSettingsTab : public QWidget {
    Q_OBJECT

public:
    static inline const QString kErrorTitle = QStringLiteral("Algo ha salido mal");
    static inline const QString kErrorMessage = QStringLiteral(
        "Verifica tu conexión a internet y asegúrate de tener información sincronizada.\nPor favor vuelve a "
        "intentar más tarde.");
    static inline const QString kCardTitle = QStringLiteral("Configuración de tu ERP Velnor");
    static inline const QString kConfigured = QStringLiteral("Velnor configurado");
    static inline const QString kToConfigure = QStringLiteral("Velnor por configurar");
    static inline const QString kUpdate = QStringLiteral("Actualizar configuración ERP");
    static inline const QString kSave = QStringLiteral("Guardar Configuración ERP");
    static inline const QString kNoDatabaseTitle = QStringLiteral("Base de Datos no configurada");
    static inline const QString kNoDatabaseMessage = QStringLiteral(
        "Para conectar con Velnor es necesario configurar la base de datos Firebird.\n\nPor favor, dirígete a la "
        "sección de 'Base de datos' y completa los datos requeridos para establecer la conexión.");

    // What the tab shows over its content.
    enum class Cover { none, loginCard, databaseNotice };
    // What the tab's body shows.
    enum class Body { loading, error, settings };

    explicit ErpSettingsTab(AppContext &context, QWidget *parent = nullptr);
    ~ErpSettingsTab() override;

    Body body() const { return m_body; }
    Cover cover() const { return m_cover; }
    bool isLoggingIn() const { return m_loggingIn; }
    bool isSaving() const { return m_saving; }

    // The shown parts, for tests and screenshots (null when not shown).
    QString headerText() const;
    KitButton *saveButton() const;
    TextFormField *empresaField() const;
    AsyncDropdownRow *dropdown(ErpSaleSettings::Setting setting) const;
    ErpLoginCard *loginCard() const;
    ModalBarrier *barrier() const;

    // The actions: the login card's login, and the save of the five choices.
    void login();
    void save();

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *buildSettingsCard(const std::shared_ptr<ApiVelnorService> &erp);
    AsyncDropdownRow *buildDropdown(ErpSaleSettings::Setting setting, const std::shared_ptr<ApiVelnorService> &erp);
    void fillEmpresaId(const ApiVelnorService &erp);
    bool firebirdIsSet();
    void clearBody();

    AppContext &m_context;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    QPointer<KitButton> m_saveButton;
    QPointer<TextFormField> m_empresa;
    QPointer<AsyncDropdownRow> m_dropdowns[5];
    QPointer<ErpLoginCard> m_loginCard;
    QPointer<ModalBarrier> m_barrier;
    QString m_header;
    Body m_body = Body::loading;
    Cover m_cover = Cover::none;
    bool m_overlay = true;
    bool m_loggingIn = false;
    bool m_saving = false;
    bool m_filled = false;
    bool m_rebuildPending = false;
};

} // namespace corvane
