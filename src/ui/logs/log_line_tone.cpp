/*
 * Sorts a log line into a tone by the words it contains, and maps the tone to an optional text
 * colour.
 */
#include "ui/logs/log_line_tone.h"

#include "ui/theme/app_colors.h"

namespace corvane {

// The first match wins: "CRITICAL: disk error" is an error, not critical.
LogLineTone logLineTone(const QString &line) {
    // Plain substring tests, no patterns: this runs for every line of a publication.
    if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
        return LogLineTone::error;
    if (line.contains(QLatin1String("warning"), Qt::CaseInsensitive))
        return LogLineTone::warning;
    if (line.contains(QLatin1String("critical"), Qt::CaseInsensitive))
        return LogLineTone::critical;
    return LogLineTone::plain;
}

std::optional<QColor> logLineColor(LogLineTone tone) {
    switch (tone) {
    case LogLineTone::error:
        return AppColors::errorColor;
    case LogLineTone::warning:
        return AppColors::alertColor;
    case LogLineTone::critical:
        return AppColors::criticalColor;
    case LogLineTone::plain:
        break;
    }
    // No colour means the caller leaves the view's own text colour in place.
    return std::nullopt;
}

} // namespace corvane
