#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// Decodes what a console tool wrote: valid UTF-8 as UTF-8, anything else in the console's
// own code page (the OEM code page on Windows, Latin-1 elsewhere).
QString decodeToolOutput(const QByteArray &bytes);

} // namespace corvane
