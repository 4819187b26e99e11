#pragma once

#include <QDate>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace corvane {

class AppContext;
class DateFormField;
class GeneralSettings;
class InputSwitch;
class KitButton;
class TextFormField;

// The "General" settings tab: the dark-mode switch (stored at once), partial synchronisation,
// the periods of the article and sales passes and the first day of the sales window, stored by
// "Guardar" in the preferences and the settings rows.
class GeneralConfigView : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Configuración general");
    static inline const QString kPartialDescription = QStringLiteral(
        "Al activar esta opción, la aplicación solo sincronizará automaticamente los elementos que sean "
        "seleccionados en la lista de articulos Velnor. Esto puede reducir el tiempo de sincronización y el uso de "
        "datos.");
    static constexpr int kThemeLockMs = 400;

    explicit GeneralConfigView(AppContext &context, QWidget *parent = nullptr);
    ~GeneralConfigView() override;

    InputSwitch *darkSwitch() const { return m_dark; }
    InputSwitch *partialSwitch() const { return m_partial; }
    TextFormField *articlesField() const { return m_articles; }
    TextFormField *salesField() const { return m_sales; }
    DateFormField *dateField() const { return m_date; }
    KitButton *saveButton() const { return m_save; }
    bool themeLocked() const { return m_themeLocked; }

    // Validates the two periods and, when valid, starts the save; false when refused.
    bool save();

private:
    void applyRowsOnce();
    void toggleTheme();
    QWidget *periodRow(const QString &label, TextFormField *field);

    AppContext &m_context;
    std::unique_ptr<GeneralSettings> m_state;
    InputSwitch *m_dark = nullptr;
    InputSwitch *m_partial = nullptr;
    TextFormField *m_articles = nullptr;
    TextFormField *m_sales = nullptr;
    DateFormField *m_date = nullptr;
    KitButton *m_save = nullptr;
    std::optional<QDate> m_startDate;
    bool m_themeLocked = false;
    bool m_saving = false;
};

} // namespace corvane
