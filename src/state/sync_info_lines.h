#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

template <typename T> class AsyncValue;

// One line of a synchronisation information dialog.
struct SyncInfoLine {
    enum class Tone { muted, green, orange, red };
    QString text;
    Tone tone = Tone::muted;
    int pointSize = 12;
    bool bold = false;
    bool operator==(const SyncInfoLine &) const = default;
};

// What the article and sales pages' information dialogs say: in app mode the last and next
// passes and the period, in service mode the external service's state.
class SyncInfoLines {
public:
    static inline const QString kArticlesTitle = QStringLiteral("Info de Sincronización");
    static inline const QString kSalesTitle = QStringLiteral("Info de Sincronización de Ventas");

    enum class ServiceState { loading, failed, active, inactive };
    static ServiceState serviceState(const AsyncValue<bool> &running);

    // Articles: the next pass is green only while the article row is on, and an off row is said.
    static QList<SyncInfoLine> articles(std::optional<QDateTime> last, int intervalMinutes, bool rowOn);
    // Sales: the next pass, when there is one, is always green and bold.
    static QList<SyncInfoLine> sales(std::optional<QDateTime> last, int intervalMinutes);
    // Service mode, the same for both pages.
    static QList<SyncInfoLine> service(ServiceState state);
};

} // namespace corvane
