/*
 * Runs a table of raw HTTP answers through the parser and checks how each one ends: finished with
 * a status and body, or failed with a reason. The parse helper builds a fresh parser per run,
 * feeds it whole or byte by byte, optionally signals the close, and copies the results into an
 * Outcome. Both ways of feeding are held to the same expected row, so a result may not depend on
 * where the network splits the data. A second test covers the bound on the head and the wording of
 * errors.
 */
#include "core/net/http_answer_parser.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using State = HttpAnswerParser::State;
using Failure = HttpAnswerParser::Failure;

struct Outcome {
    State state;
    int status = 0;
    QByteArray body;
    Failure failure = Failure::none;
};

// Feeds the whole text at once, and again one byte at a time: both must agree.
Outcome parse(const QByteArray &wire, qint64 maxBody, bool closeAfter, bool oneByOne) {
    HttpAnswerParser parser(maxBody);
    if (oneByOne) {
        // One-byte pieces split line ends, chunk sizes and header names at every position, so the
        // parser has to keep its place between calls.
        for (qsizetype i = 0; i < wire.size(); ++i)
            parser.feed(QByteArrayView(wire).sliced(i, 1));
    } else {
        parser.feed(wire);
    }
    // finish() stands for the peer closing the connection. It completes a body that has no length
    // ("resto"), but turns a body with 3 of its 9 announced bytes into a truncated failure.
    if (closeAfter)
        parser.finish();
    return {parser.state(), parser.statusCode(), parser.body(), parser.failure()};
}

} // namespace

TEST(HttpAnswerParser, FramingsBoundsAndDamageInPiecesOrWhole) {
    struct Case {
        const char *name;
        QByteArray wire;
        bool closeAfter;
        State state;
        int status;
        QByteArray body;
        Failure failure;
    };
    // The oversized rows go one byte past this bound: Content-Length 17, 17 streamed bytes, and a
    // chunk size of 11, which is hexadecimal for 17.
    const qint64 max = 16;
    const Case cases[] = {
        {"content-length", "HTTP/1.1 201 Created\r\nContent-Length: 5\r\n\r\nhola!", false, State::done, 201, "hola!",
         Failure::none},
        {"bytes after the answer are ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false,
         State::done, 200, "ok", Failure::none},
        {"chunked with extension and trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nhola\r\n2\r\n!!\r\n0\r\nX-T: 1\r\n\r\n", false,
         State::done, 200, "hola!!", Failure::none},
        {"until close", "HTTP/1.1 200 OK\r\n\r\nresto", true, State::done, 200, "resto", Failure::none},
        {"interim 100 skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\n\r\n", false, State::done, 204,
         "", Failure::none},
        {"bare LF lines", "HTTP/1.1 200 OK\nContent-Length: 1\n\nz", false, State::done, 200, "z", Failure::none},
        {"announced too large", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n", false, State::failed, 200, "",
         Failure::tooLarge},
        {"chunk too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n11\r\n", false, State::failed, 200,
         "", Failure::tooLarge},
        {"streamed past the bound", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(17, 'x'), false, State::failed, 200, "",
         Failure::tooLarge},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, State::failed, 0, "", Failure::malformed},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, State::failed, 200, "",
         Failure::malformed},
        {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false,
         State::failed, 200, "", Failure::malformed},
        {"unsupported coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false, State::failed, 200, "",
         Failure::malformed},
        {"cut in the body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true, State::failed, 200, "",
         Failure::truncated},
        {"closed before any byte", "", true, State::failed, 0, "", Failure::truncated},
    };
    for (const Case &c : cases) {
        for (const bool oneByOne : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (oneByOne ? " (byte by byte)" : " (whole)"));
            const Outcome got = parse(c.wire, max, c.closeAfter, oneByOne);
            EXPECT_EQ(got.state, c.state);
            EXPECT_EQ(got.failure, c.failure);
            // Status and body are compared just for finished answers; a failed row is judged by
            // its state and failure.
            if (c.state == State::done) {
                EXPECT_EQ(got.status, c.status);
                EXPECT_EQ(got.body, c.body);
            }
        }
    }
}

TEST(HttpAnswerParser, HeadIsBoundedAndErrorsAreSpanish) {
    HttpAnswerParser parser(1024);
    parser.feed("HTTP/1.1 200 OK\r\n");
    // The status line already took 17 bytes, so this many more without a line end must pass the
    // head's bound. That counts as malformed; tooLarge is for bodies.
    const QByteArray endless(HttpAnswerParser::maxHeadBytes, 'h');
    EXPECT_EQ(parser.feed(endless), State::failed);
    EXPECT_EQ(parser.failure(), Failure::malformed);
    EXPECT_EQ(parser.errorText(), QStringLiteral("los encabezados de la respuesta son demasiado largos"));

    // The announced 99 bytes exceed the limit of 10, so the head alone is enough to fail, and the
    // text names both numbers.
    HttpAnswerParser big(10);
    big.feed("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n");
    EXPECT_EQ(big.errorText(), QStringLiteral("la respuesta anuncia 99 bytes, más que el límite de 10 bytes"));
}
