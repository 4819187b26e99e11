#pragma once

#include "core/settings/configuracion.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace corvane {

class AppContext;

// What the General settings tab shows and edits.
struct GeneralForm {
    bool partial = false;
    QString articlesMinutes;
    QString salesMinutes;
    std::optional<QDate> startDate;
    bool operator==(const GeneralForm &) const = default;
};

// The actions of the General settings tab: the theme preference, the form read from the
// preferences and the settings rows, and the save that writes both (the preferences, then the
// rows of the signed-in company and branch in the active store). A period must be a whole
// number of minutes from 1 to 1440; anything else is refused before anything is written.
class GeneralSettings : public QObject {
    Q_OBJECT

public:
    static inline const QString kSaved = QStringLiteral("Configuración guardada");
    static inline const QString kIntervalRange = QStringLiteral("1 a 1440");
    static inline const QString kArticlesRow = QStringLiteral("SYNC_ARTICULOS_INTERVAL");
    static inline const QString kSalesRow = QStringLiteral("SYNC_VENTAS_INTERVAL");
    static inline const QString kPartialRow = QStringLiteral("SYNC_PARCIAL");
    static inline const QString kStartDateRow = QStringLiteral("FECHA_SINCRONIZACION_INICIAL");
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 1440;
    static inline const QDate kEarliestDate{2020, 1, 1};

    explicit GeneralSettings(AppContext &context, QObject *parent = nullptr);

    // The error of a period field: none when valid, "" (marked without text) when empty, else
    // the range text.
    static std::optional<QString> intervalError(const QString &text);
    // A period read from a row: a whole number kept within 1..1440, 15 when it is none.
    static int minutesFromRow(const QString &value);

    // The form as the preferences hold it.
    static GeneralForm fromPreferences();
    // Stores the settings of the rows read (when loaded and not empty) in the preferences and
    // gives the form with them. Without a start date anywhere it shows seven days ago.
    GeneralForm applyRows(GeneralForm form) const;

    // Stores the negated dark-mode preference and gives it.
    static bool toggleDarkMode();

    // Saves the form; false (nothing written) when a period is refused. Row failures reach the
    // user as their own messages and the save goes on; "Configuración guardada" comes last.
    QCoro::Task<bool> save(GeneralForm form);

private:
    Configuracion rowFor(const QList<Configuracion> &rows, const QString &nombre) const;

    AppContext &m_context;
};

} // namespace corvane
