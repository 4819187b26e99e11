/*
 * Moves the general settings between the form, the local Configuration and the settings rows.
 * fromPreferences fills the form from Configuration, and applyRows lets the loaded rows override
 * it and writes their values back to Configuration. save goes the other way: it checks the
 * intervals, stores the form locally, sends it to the rows, restarts the article engine if its
 * interval changed and reads the rows again. An interval out of range is refused in the form but
 * clamped when it comes from a row.
 */
#include "state/general_settings.h"

#include "core/async/clock.h"
#include "core/preferences/configuration.h"
#include "core/preferences/preferences.h"
#include "state/app_context.h"
#include "state/engine_wiring.h"
#include "state/settings_rows.h"
#include "state/snackbar_service.h"

#include <QPointer>

#include <algorithm>

namespace corvane {

namespace {

// Answers a pointer into rows, valid only while that list lives unchanged, which is why applyRows
// and save search a local copy. Among duplicate names the first wins.
const Configuracion *find(const QList<Configuracion> &rows, const QString &nombre) {
    for (const Configuracion &row : rows) {
        if (row.nombre == nombre)
            return &row;
    }
    return nullptr;
}

// " 15 " gives 15; a blank text, "7.5" or words give none, which keeps them apart from a typed 0.
std::optional<int> wholeMinutes(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

GeneralSettings::GeneralSettings(AppContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context) {}

std::optional<QString> GeneralSettings::intervalError(const QString &text) {
    // An empty text is still an error: a blank field gets no message of its own, yet save refuses
    // it because it tests only whether there is a value.
    if (text.trimmed().isEmpty())
        return QString();
    const std::optional<int> n = wholeMinutes(text);
    if (!n || *n < kMinMinutes || *n > kMaxMinutes)
        return kIntervalRange;
    return std::nullopt;
}

// Always gives a usable interval: the default for unreadable text, the nearer bound for a number
// out of range.
int GeneralSettings::minutesFromRow(const QString &value) {
    const std::optional<int> n = wholeMinutes(value);
    if (!n)
        return Configuration::kDefaultSyncInterval;
    return std::clamp(*n, kMinMinutes, kMaxMinutes);
}

GeneralForm GeneralSettings::fromPreferences() {
    GeneralForm form;
    form.partial = Configuration::syncParcial();
    form.articlesMinutes = QString::number(Configuration::syncArticulosInterval());
    form.salesMinutes = QString::number(Configuration::syncVentasInterval());
    if (const std::optional<QDateTime> date = Configuration::fechaSincronizacionInicial())
        form.startDate = date->date();
    return form;
}

// const covers only this object: each usable row replaces both the form's value and the stored
// preference. A missing row or a blank value leaves both as they were, and so does a list that is
// empty or not loaded.
GeneralForm GeneralSettings::applyRows(GeneralForm form) const {
    AsyncValue<QList<Configuracion>> &held = m_context.settings().configuraciones();
    if (!held.hasValue() || held.value()->isEmpty())
        return form;
    const QList<Configuracion> rows = *held.value();
    if (const Configuracion *row = find(rows, kArticlesRow); row && !row->valor.isEmpty()) {
        const int n = minutesFromRow(row->valor);
        Configuration::setSyncArticulosInterval(n);
        form.articlesMinutes = QString::number(n);
    }
    if (const Configuracion *row = find(rows, kSalesRow); row && !row->valor.isEmpty()) {
        const int n = minutesFromRow(row->valor);
        Configuration::setSyncVentasInterval(n);
        form.salesMinutes = QString::number(n);
    }
    // A valid date in the row is stored and shown. With neither a row nor a stored date the form
    // proposes a week ago, which is not stored until save. A row without a valid date leaves the
    // form's date alone.
    const Configuracion *dateRow = find(rows, kStartDateRow);
    if (dateRow && dateRow->fechaSincronizacionInicial && dateRow->fechaSincronizacionInicial->isValid()) {
        Configuration::setFechaSincronizacionInicial(dateRow->fechaSincronizacionInicial);
        form.startDate = dateRow->fechaSincronizacionInicial->date();
    } else if (!dateRow && !Configuration::fechaSincronizacionInicial()) {
        form.startDate = Clock::nowLocal().date().addDays(-7);
    }
    if (const Configuracion *row = find(rows, kPartialRow); row && !row->valor.isEmpty()) {
        // Only these exact spellings mean on; "True" or "S" turns the option off.
        const bool on = row->valor == QLatin1String("1") || row->valor == QLatin1String("true");
        Configuration::setSyncParcial(on);
        form.partial = on;
    }
    return form;
}

bool GeneralSettings::toggleDarkMode() {
    const bool dark = !Configuration::modeDark();
    Configuration::setModeDark(dark);
    return dark;
}

// An existing row keeps its id. A new one has none and belongs to the current company and branch;
// save fills in its value through copyWith.
Configuracion GeneralSettings::rowFor(const QList<Configuracion> &rows, const QString &nombre) const {
    if (const Configuracion *row = find(rows, nombre))
        return *row;
    return Configuracion{std::nullopt, Preferences::empresaId(), Preferences::sucursalId(), nombre, QString(),
                         std::nullopt};
}

QCoro::Task<bool> GeneralSettings::save(GeneralForm form) {
    // Also protects the dereferences of wholeMinutes below, which need a readable number.
    if (intervalError(form.articlesMinutes) || intervalError(form.salesMinutes))
        co_return false;
    QPointer<GeneralSettings> self(this);
    // Read before the setters overwrite it, for the comparison that decides on the restart.
    const int before = Configuration::syncArticulosInterval();
    const int articles = *wholeMinutes(form.articlesMinutes);
    const int sales = *wholeMinutes(form.salesMinutes);
    const std::optional<QDateTime> start =
        form.startDate ? std::optional<QDateTime>(form.startDate->startOfDay()) : std::nullopt;

    // Stored before the first wait, so the preferences hold even if the tab closes or the rows
    // cannot be saved.
    Configuration::setSyncArticulosInterval(articles);
    Configuration::setSyncVentasInterval(sales);
    Configuration::setFechaSincronizacionInicial(start);
    Configuration::setSyncParcial(form.partial);

    SettingsRows &settings = m_context.settings();
    // Without loaded rows only the local preferences change.
    if (settings.configuraciones().hasValue()) {
        const QList<Configuracion> rows = *settings.configuraciones().value();
        const QList<Configuracion> toSave = {
            rowFor(rows, kArticlesRow).copyWith(QString::number(articles), start),
            rowFor(rows, kSalesRow).copyWith(QString::number(sales)),
            rowFor(rows, kPartialRow).copyWith(form.partial ? QStringLiteral("true") : QStringLiteral("false")),
        };
        const bool saved = co_await settings.saveMany(toSave);
        if (!self)
            co_return false;
        const Configuracion *old = find(rows, kStartDateRow);
        // The start date now travels with the articles row. The separate date row is removed only
        // after that save worked, so a failed save does not cost the stored date.
        if (saved && old && old->id) {
            const Configuracion oldRow = *old;
            co_await settings.remove(oldRow);
            if (!self)
                co_return false;
        }
    }
    // Saving 15 over 15 leaves the engine undisturbed.
    if (articles != before)
        m_context.engines().restartArticles();
    co_await settings.refresh();
    if (!self)
        co_return false;
    m_context.messages().success(kSaved);
    co_return true;
}

} // namespace corvane
