#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace corvane {

// How the live log viewer colours a line: by the first of "error", "warning" and "critical"
// that the line mentions in any letter case, anywhere in its text.
enum class LogLineTone { plain, error, warning, critical };

LogLineTone logLineTone(const QString &line);
// The tone's colour; none for plain lines (they take the theme's text colour).
std::optional<QColor> logLineColor(LogLineTone tone);

} // namespace corvane
