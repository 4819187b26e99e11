#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

namespace corvane {

class AppContext;
class LoginCard;
class Spinner;

// The first screen: theme toggle, logo and version, then by the state of the local database
// migration a progress card ("Migrando base de datos..."), nothing (failed) or, once done, a
// spinner while the stored login is checked and afterwards the login card; the support footer
// at the bottom. A stored login that the platform still accepts leads to the application 3 s
// after the answer, without showing the card.
class LoginView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHandOverMs = 3000;
    static constexpr int kThemeLockMs = 400;
    static inline const QString kVersion = QStringLiteral("Versión 1.0.0");
    static inline const QString kSupportPhone = QStringLiteral("+52 55 0000 0000");
    static inline const QString kSupportMail = QStringLiteral("soporte@corvane.example.com");

    explicit LoginView(AppContext &context, QWidget *parent = nullptr);

    // What stands below the logo: "migrating", "nothing", "checking" or "card".
    QString area() const;
    bool isChecking() const { return m_checking; }
    LoginCard *card() const { return m_card; }
    bool themeLocked() const { return m_themeLocked; }

    // Starts the stored-login check (after the first frame; once).
    void startCheck();
    // After a sign-out: the stored login is gone, so the card is shown (no check is pending).
    void showCardAfterSignOut();
    // The theme toggle's press: switches the theme once per 400 ms.
    void toggleTheme();

    // The mail link of the footer.
    static QString supportMailUrl();

signals:
    // The stored login is valid, or the user signed in: the application is to be shown.
    void openApp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshArea();
    QWidget *buildFooter();

    AppContext &m_context;
    bool m_checking = true;
    bool m_checkStarted = false;
    bool m_themeLocked = false;
    QStackedWidget *m_area;
    QWidget *m_migrating;
    QWidget *m_nothing;
    Spinner *m_spinner;
    LoginCard *m_card;
    class KitButton *m_themeButton = nullptr;
};

} // namespace corvane
