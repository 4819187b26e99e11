// Feeds arbitrary bytes to everything that reads a remote answer before a record reader does:
// the answer unwrapping of the platform and ERP transports, the GraphQL answer reader, the
// error-body readers of both clients, the redaction of logged bodies, and the HTTP answer
// parser of the write path. A reader may refuse the input with its own failure; a crash, a
// sanitizer report or any other exception is a fault. The fast reader of valid JSON texts is
// held against nlohmann's reader: whatever it takes must read the same there.
#include "core/helpers/failure.h"
#include "core/json/json.h"
#include "core/json/valid_json_reader.h"
#include "core/log/debug_output.h"
#include "core/net/http_answer_parser.h"
#include "core/net/http_redaction.h"
#include "erp/sale/response_error.h"
#include "erp/velnor_answer.h"
#include "erp/velnor_console.h"
#include "erp/velnor_error.h"
#include "platform/error_response.h"
#include "platform/error_response_valid.h"
#include "platform/platform_answer.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace {

using namespace corvane;

// What the fast reader takes, nlohmann takes too, with the same text once written back.
void compareReaders(std::string_view text) {
    const std::optional<Json> fast = readValidJson(text);
    if (!fast)
        return;
    Json reference;
    try {
        reference = Json::parse(text);
    } catch (const Json::exception &) {
        __builtin_trap();
    }
    if (*fast != reference || dumpJson(*fast) != dumpJson(reference))
        __builtin_trap();
}

void attempt(const std::function<void()> &read) {
    try {
        read();
    } catch (const JsonReadError &) {
    } catch (const VelnorException &) {
    } catch (const Failure &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool quiet = [] {
        VelnorConsole::setSinkForTests([](const QString &) {});
        DebugOutput::setPrintSinkForTests([](const QString &) {});
        DebugOutput::setDiagnosticSinkForTests([](const DiagnosticEntry &) {});
        return true;
    }();
    (void)quiet;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    compareReaders(std::string_view(bytes.constData(), size_t(bytes.size())));
    attempt([&] { PlatformAnswer::unwrapData(text, QStringLiteral("application/json")); });
    attempt([&] { VelnorAnswer::unwrapData(bytes); });
    attempt([&] {
        HttpResponse response;
        response.statusCode = 200;
        response.body = bytes;
        VelnorAnswer::graphData(QUrl(QStringLiteral("https://erp.example.com/graph/v1/")), response);
    });
    attempt([&] { ErrorResponse::fromJsonText(text).getErrors(); });
    attempt([&] { ErrorResponseValid::fromJsonText(text).getErrors(); });
    attempt([&] { resErrorFromJson(text).getError(); });
    attempt([&] { HttpRedaction::redactText(text); });

    HttpAnswerParser parser(1024 * 1024);
    const size_t half = size / 2;
    parser.feed(QByteArrayView(bytes).first(qsizetype(half)));
    parser.feed(QByteArrayView(bytes).sliced(qsizetype(half)));
    parser.finish();
    return 0;
}
