/*
 * Shows and saves the general settings: theme, partial synchronisation, the two sync periods and
 * the first day to synchronise. The widgets start from the preferences, and one deferred pass then
 * lets the settings rows correct them. The theme switch acts at once, while the other values wait
 * in the widgets and in m_startDate until save() gathers them into a GeneralForm. Saving runs as a
 * detached coroutine, with m_saving keeping a second one from starting meanwhile.
 */
#include "ui/settings/general_config_view.h"

#include "core/preferences/configuration.h"
#include "state/app_context.h"
#include "state/general_settings.h"
#include "state/settings_rows.h"
#include "sync/job/start_detached.h"
#include "ui/kit/animated_entry.h"
#include "ui/kit/app_text_label.h"
#include "ui/kit/buttons.h"
#include "ui/kit/date_form_field.h"
#include "ui/kit/input_formatters.h"
#include "ui/kit/input_switch.h"
#include "ui/kit/kit_button.h"
#include "ui/kit/section_container.h"
#include "ui/kit/text_form_field.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/sys_text.h"

#include <QDate>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace corvane {

namespace {

constexpr int kPeriodWidth = 60;
constexpr int kPeriodHeight = 35;

AppTextLabel *text(const QString &value) {
    return new AppTextLabel(SysText::simple(value, {.fontSize = 13, .weight = 500}));
}

// The arguments are taken by value because the coroutine can outlive the call that started it. The
// done callback captures the bare view pointer, so it may run only while the QPointer still finds
// the view alive.
QCoro::Task<> saveFlow(QPointer<GeneralConfigView> view, GeneralSettings *state, GeneralForm form,
                       std::function<void()> done) {
    co_await state->save(std::move(form));
    if (view)
        done();
}

} // namespace

GeneralConfigView::GeneralConfigView(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_state(std::make_unique<GeneralSettings>(context)) {
    setObjectName(QStringLiteral("generalConfigView"));
    const GeneralForm stored = GeneralSettings::fromPreferences();
    // m_startDate, not the date widget, is what save() reads. The picker's callback and
    // applyRowsOnce() keep the two equal.
    m_startDate = stored.startDate;

    m_dark = new InputSwitch(QStringLiteral("Modo Oscuro: "), Configuration::modeDark(),
                             {.isModeDark = AppTheme::isDark(), .onChanged = [this](bool) { toggleTheme(); }});
    // Nothing happens when this switch is moved; its value is read when the form is saved.
    m_partial = new InputSwitch(
        QStringLiteral("Sincronización Parcial: "), stored.partial,
        {.description = kPartialDescription, .isModeDark = AppTheme::isDark(), .onChanged = [](bool) {}});

    TextFieldOptions period;
    period.msgError = QString();
    period.validator = [](const QString &value) { return GeneralSettings::intervalError(value); };
    // Digits only, so a sign or a decimal point cannot be entered; whether the resulting number is
    // acceptable is left to intervalError().
    period.inputFormatters =
        InputFormatterList{std::make_shared<AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[0-9]")))};
    m_articles = new TextFormField(QString(), period);
    m_articles->setText(stored.articlesMinutes);
    m_sales = new TextFormField(QString(), period);
    m_sales->setText(stored.salesMinutes);

    const QDate today = QDate::currentDate();
    // With no stored day the field is given today in its place, but m_startDate is not filled in
    // here, so the form can still be saved without a day.
    m_date = new DateFormField(m_startDate, GeneralSettings::kEarliestDate,
                               QStringLiteral("Seleccionar fecha inicial de sincronización"),
                               m_startDate.value_or(today), DateFormField::kNoPlaceholder, today,
                               [this](std::optional<QDate> date) { m_startDate = date; });
    auto *dateRow = new QWidget;
    auto *dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(10);
    dateLayout->addWidget(text(QStringLiteral("Sincronizar datos desde:")));
    dateLayout->addWidget(m_date);
    dateLayout->addStretch(1);

    m_save = Buttons::buttonPrimary([this] { save(); }, {.text = QStringLiteral("Guardar")});
    auto *saveRow = new QWidget;
    saveRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->addStretch(1);
    saveLayout->addWidget(m_save);

    SectionOptions section;
    section.title = kTitle;
    section.childrenSpacing = 15;
    section.children = {m_dark,
                        m_partial,
                        periodRow(QStringLiteral("Sincronizar Articulos cada:"), m_articles),
                        periodRow(QStringLiteral("Sincronizar Ventas cada:"), m_sales),
                        dateRow,
                        saveRow};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new AnimatedEntry(new SectionContainer(section), AnimationType::fadeIn, std::chrono::milliseconds(150)));
    layout->addStretch(1);

    // The rows are looked at once, after the first frame.
    QTimer::singleShot(0, this, &GeneralConfigView::applyRowsOnce);
}

// Defined here because the header only forward-declares GeneralSettings, and unique_ptr needs the
// complete type to delete it.
GeneralConfigView::~GeneralConfigView() = default;

QWidget *GeneralConfigView::periodRow(const QString &label, TextFormField *field) {
    field->setFixedWidth(kPeriodWidth);
    field->setMinimumHeight(kPeriodHeight);
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // All parts are aligned to the top, so the texts keep their place if the field grows taller.
    layout->addWidget(text(label), 0, Qt::AlignTop);
    layout->addWidget(field, 0, Qt::AlignTop);
    layout->addWidget(text(QStringLiteral("minutos")), 0, Qt::AlignTop);
    layout->addStretch(1);
    return row;
}

// Hands the shown values to applyRows() and writes back what it returns. If the articles field
// shows 15 and the result holds 30, the field changes to 30; if the two forms are equal, no widget
// is touched.
void GeneralConfigView::applyRowsOnce() {
    GeneralForm shown{m_partial->value(), m_articles->text(), m_sales->text(), m_startDate};
    const GeneralForm applied = m_state->applyRows(shown);
    if (applied == shown)
        return;
    m_partial->setValue(applied.partial);
    m_articles->setText(applied.articlesMinutes);
    m_sales->setText(applied.salesMinutes);
    m_startDate = applied.startDate;
    m_date->setSelectedDate(applied.startDate);
}

// Switches the theme at most once per kThemeLockMs. After a press at 0 ms, one at 250 ms is
// ignored and one at 450 ms works again.
void GeneralConfigView::toggleTheme() {
    if (m_themeLocked) {
        // The press may already have moved the switch, so it is set back to the stored mode.
        m_dark->setValue(Configuration::modeDark()); // the press is ignored
        return;
    }
    m_themeLocked = true;
    const bool dark = GeneralSettings::toggleDarkMode();
    m_dark->setValue(dark);
    AppTheme::instance().apply(dark);
    // With the view as context object, the timer does not call into a view that has been
    // destroyed.
    QTimer::singleShot(kThemeLockMs, this, [this] { m_themeLocked = false; });
}

// True means that a save was started, not that it has finished.
bool GeneralConfigView::save() {
    // Both fields are validated before either result is tested, so a bad articles period does not
    // keep the sales period from being checked.
    const bool articlesOk = m_articles->validate();
    const bool salesOk = m_sales->validate();
    if (!articlesOk || !salesOk || m_saving)
        return false;
    // Must be set before the coroutine starts: if the save ends without waiting, the callback
    // clears the flag inside the startDetached() call, and setting it afterwards would block later
    // saves.
    m_saving = true;
    GeneralForm form{m_partial->value(), m_articles->text(), m_sales->text(), m_startDate};
    startDetached(saveFlow(this, m_state.get(), std::move(form), [this] { m_saving = false; }),
                  QStringLiteral("GeneralConfigView"));
    return true;
}

} // namespace corvane
