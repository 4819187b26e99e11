/*
 * Builds the text lines that tell the user about synchronisation, each with its tone. articles()
 * and sales() work from the last run and the interval, and list a next run only when there is a
 * last one. serviceState() reduces an async value to four cases, which service() then puts into
 * words.
 */
#include "state/sync_info_lines.h"

#include "state/async_value.h"

namespace corvane {

namespace {

using Tone = SyncInfoLine::Tone;

const QString kDateFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

SyncInfoLine lastLine(const std::optional<QDateTime> &last) {
    if (!last)
        return {QStringLiteral("No hay sincronización previa"), Tone::muted, 14, false};
    return {QStringLiteral("Última sincronización:\n") + last->toString(kDateFormat), Tone::muted, 14, false};
}

// Counts from the last run, not from now, so the date may already be past. Widening to qint64
// comes before the multiplication, so a large interval doesn't overflow int. A last run at
// 10:50:00 with 15 minutes adds 900 seconds and gives 11:05:00.
SyncInfoLine nextLine(const QDateTime &last, int intervalMinutes, Tone tone) {
    const QDateTime next = last.addSecs(qint64(intervalMinutes) * 60);
    return {QStringLiteral("Próxima sincronización:\n") + next.toString(kDateFormat), tone, 14, true};
}

SyncInfoLine frequencyLine(int intervalMinutes) {
    return {QStringLiteral("Frecuencia: Cada %1 minutos\nSolo mientras app esté abierta (desktop)\nSolo con "
                           "conexión a internet")
                .arg(intervalMinutes),
            Tone::muted, 12, false};
}

} // namespace

// A value is looked at before an error, so if both are held the value decides; with neither, the
// state is loading.
SyncInfoLines::ServiceState SyncInfoLines::serviceState(const AsyncValue<bool> &running) {
    if (running.hasValue())
        return *running.value() ? ServiceState::active : ServiceState::inactive;
    return running.hasError() ? ServiceState::failed : ServiceState::loading;
}

// With the row off, a next run is still listed but muted, followed by the orange notice. With the
// row on and no last run, just two lines come out: the missing-run text and the frequency.
QList<SyncInfoLine> SyncInfoLines::articles(std::optional<QDateTime> last, int intervalMinutes, bool rowOn) {
    QList<SyncInfoLine> lines{lastLine(last)};
    if (last)
        lines.append(nextLine(*last, intervalMinutes, rowOn ? Tone::green : Tone::muted));
    if (!rowOn)
        lines.append({QStringLiteral("La sincronización automática\nestá desactivada"), Tone::orange, 12, false});
    lines.append(frequencyLine(intervalMinutes));
    return lines;
}

// No row state is taken, so the next run is green whenever there is a last one.
QList<SyncInfoLine> SyncInfoLines::sales(std::optional<QDateTime> last, int intervalMinutes) {
    QList<SyncInfoLine> lines{lastLine(last)};
    if (last)
        lines.append(nextLine(*last, intervalMinutes, Tone::green));
    lines.append(frequencyLine(intervalMinutes));
    return lines;
}

QList<SyncInfoLine> SyncInfoLines::service(ServiceState state) {
    QList<SyncInfoLine> lines;
    lines.append({QStringLiteral("La sincronización automática está gestionada\npor el servicio de sincronización."),
                  Tone::muted, 14, false});
    switch (state) {
    case ServiceState::loading:
        lines.append({QStringLiteral("Obteniendo estado del servicio..."), Tone::muted, 12, false});
        break;
    case ServiceState::failed:
        lines.append({QStringLiteral("Error al obtener el estado del servicio."), Tone::red, 12, false});
        break;
    case ServiceState::active:
        lines.append({QStringLiteral("El servicio de sincronización está activo."), Tone::green, 12, false});
        break;
    case ServiceState::inactive:
        lines.append({QStringLiteral("El servicio de sincronización está inactivo."), Tone::orange, 12, false});
        break;
    }
    lines.append({QStringLiteral("Frecuencia: Cada minuto\nSolo mientras el servicio continúe activo\nSolo con "
                                 "conexión a internet"),
                  Tone::muted, 12, false});
    return lines;
}

} // namespace corvane
