/*
 * Turns a tool's output into text, trying strict UTF-8 first and the OEM code page when that finds
 * an error.
 */
#include "core/service/tool_output_decoder.h"

#include <QStringDecoder>

#include <string>

#include <windows.h>

namespace corvane {

QString decodeToolOutput(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError() || bytes.isEmpty())
        return text;
    // sc.exe writes in the console's OEM code page (850 on Spanish systems).
    const int size = MultiByteToWideChar(CP_OEMCP, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    // Zero means the conversion failed; the ANSI code page is then used.
    if (size <= 0)
        return QString::fromLocal8Bit(bytes);
    // The first call only measured; this buffer receives the second call's characters.
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.constData(), int(bytes.size()), wide.data(), size);
    return QString::fromStdWString(wide);
}

} // namespace corvane
