#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

class AppContext;

// The connection form of the Firebird store as the user typed it.
struct FirebirdForm {
    QString host;
    QString port;
    QString path;
    QString user;
    QString password;
};

// The actions of the database settings tab: the operating-mode switch (installing and
// removing the external sync service), the Firebird connection test that stores the
// connection and copies the settings rows across, and the file picker of the database path.
// Outcomes reach the user through the message service. One object per shown tab.
class FirebirdSettings : public QObject {
    Q_OBJECT

public:
    static inline const QString kConnectFailed = QStringLiteral("No se pudo conectar a la base de datos Firebird.");
    static inline const QString kConnected = QStringLiteral("Conexión exitosa a Firebird.");
    static inline const QString kInstallFailed = QStringLiteral("Error al instalar el servicio: ");
    static inline const QString kInstalled = QStringLiteral("Servicio sincronizador instalado.");
    static inline const QString kUninstallFailed = QStringLiteral("Error al desinstalar el servicio: ");
    static inline const QString kUninstalled = QStringLiteral("Servicio sincronizador desinstalado.");

    static inline const QString kHostEmpty = QStringLiteral("Ingresa una IP");
    static inline const QString kHostFormat = QStringLiteral("Formato inválido (debe ser n.n.n.n)");
    static inline const QString kOctetEmpty = QStringLiteral("Octeto vacío");
    static inline const QString kLeadingZeros = QStringLiteral("Ceros a la izquierda no permitidos");
    static inline const QString kDigitsOnly = QStringLiteral("Solo números y puntos");
    static inline const QString kOctetRange = QStringLiteral("Cada octeto debe estar entre 0 y 255");

    static constexpr int kDefaultPort = 3050;

    // What the switch did.
    enum class SwitchOutcome {
        unchanged,        // no value given, or the install failed
        changed,          // the mode is now the value given
        confirmUninstall, // the service is installed: the removal dialog decides
    };

    explicit FirebirdSettings(AppContext &context, QObject *parent = nullptr);

    // The form as stored: host, port and path, the user ("SYSDBA" when none), no password.
    static FirebirdForm storedForm();

    // The host field's check: none when the text (trimmed) is a dotted IPv4 address.
    static std::optional<QString> hostError(const QString &text);
    // The port tried: the trimmed text as a whole number, else 3050.
    static int portNumber(const QString &text);
    // Where the file picker starts: the stored path, else the program's folder + "\bin".
    static QString pickerStartFolder();

    bool isConnecting() const { return m_connecting; }
    bool hasStoredPassword() const { return m_storedPassword; }
    bool isSwitchBusy() const { return m_switchBusy; }

    // Blocks the application while `openDialog` (given the start folder; answers the chosen
    // file or an empty text) runs, also when it throws. The chosen file, or none.
    std::optional<QString> pickPath(const std::function<QString(const QString &startFolder)> &openDialog);

    // Tests the connection; when it works, stores it, reconnects the program's Firebird store,
    // copies the local settings rows into Firebird and records the company row. True when the
    // connection worked.
    QCoro::Task<bool> connectDatabase(FirebirdForm form);

    // The check box: installs the service when turning on, or asks for the removal dialog
    // when turning off an installed service.
    QCoro::Task<SwitchOutcome> switchService(std::optional<bool> value);
    // The removal dialog's "Desinstalar": copies the held settings rows into SQLite, stops and
    // removes the service and returns the program to its own store and timers. True when the
    // dialog may close; false after an error message (the dialog stays open).
    QCoro::Task<bool> uninstall();
    // The removal dialog closed without removing.
    void uninstallDismissed();

signals:
    // A flag changed (connecting, stored password, switch busy).
    void changed();

private:
    void setConnecting(bool on);
    void setSwitchBusy(bool on);
    QCoro::Task<void> storeAndCopyRows(FirebirdForm form);
    // Starts the program's periodic passes that the local settings rows switch on.
    QCoro::Task<void> startPeriodicFromLocalRows();

    AppContext &m_context;
    bool m_connecting = false;
    bool m_storedPassword;
    bool m_switchBusy = false;
};

} // namespace corvane
