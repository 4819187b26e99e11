/*
 * Turns a tool's output into text, trying UTF-8 first; the Latin-1 fallback accepts any byte and
 * cannot fail.
 */
#include "core/service/tool_output_decoder.h"

#include <QStringDecoder>

namespace corvane {

QString decodeToolOutput(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace corvane
