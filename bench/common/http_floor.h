#pragma once

#include "common/bench_doubles_process.h"
#include "common/process_usage.h"
#include "core/json/json.h"
#include "core/net/http_client.h"
#include "support/await_task.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane::bench {

// A request the doubles recorded, to be sent again (the framing headers are the client's own).
inline HttpRequest recordedRequest(const Json &r) {
    HttpRequest request;
    request.method = QByteArray::fromStdString(r.value("method", std::string("GET")));
    request.url = QUrl(QString::fromStdString(r.value("url", std::string())));
    for (const Json &h : r.at("headers")) {
        const QByteArray name = QByteArray::fromStdString(h[0].get<std::string>());
        const QByteArray lower = name.toLower();
        if (lower == "host" || lower == "content-length" || lower == "connection" || lower == "accept-encoding" ||
            lower == "accept-language" || lower == "user-agent")
            continue;
        request.setHeader(name, QByteArray::fromStdString(h[1].get<std::string>()));
    }
    request.body = QByteArray::fromStdString(r.value("body", std::string()));
    request.hasBody = request.method != "GET" && request.method != "DELETE";
    return request;
}

// What one request costs the HTTP layer: processor seconds, and the user-mode part of them.
struct RequestPrice {
    double seconds = 0.0;
    double userSeconds = 0.0;
};

// The price per request of sending sampled requests again, one after another, to the same
// doubles and reading their answers: the round of median cost out of three, since one round's
// reading varies from run to run far more than the pass's own. The requests are rebuilt from the
// record before the clock starts: that is the benchmark's work, not the client's.
inline RequestPrice httpPricePerRequest(const Json &sample) {
    if (sample.empty())
        return {};
    std::vector<HttpRequest> requests;
    requests.reserve(sample.size());
    for (const Json &r : sample)
        requests.push_back(recordedRequest(r));
    HttpClient client;
    std::array<RequestPrice, 3> rounds{};
    for (RequestPrice &round : rounds) {
        const double before = cpuSeconds();
        const double userBefore = userSeconds();
        for (const HttpRequest &request : requests) {
            const HttpResponse answer = test::await(client.send(request));
            benchmark::DoNotOptimize(answer);
        }
        round.seconds = (cpuSeconds() - before) / double(requests.size());
        round.userSeconds = (userSeconds() - userBefore) / double(requests.size());
    }
    std::sort(rounds.begin(), rounds.end(),
              [](const RequestPrice &a, const RequestPrice &b) { return a.seconds < b.seconds; });
    return rounds[1];
}

// The floor of the pass benchmarks: what the HTTP layer alone spends on the requests both doubles
// received, each double's count priced by its own sample (their requests differ in kind and
// size: the ERP's are posts, each on a connection of its own).
struct HttpFloor {
    qint64 erpCount = 0;
    qint64 platformCount = 0;
    RequestPrice erp;
    RequestPrice platform;

    double seconds() const { return erp.seconds * double(erpCount) + platform.seconds * double(platformCount); }
    // The user-mode part of seconds(): set beside the pass's own user time, it tells how much of
    // the pass's extra is the program's code rather than the kernel's work for it.
    double userSeconds() const {
        return erp.userSeconds * double(erpCount) + platform.userSeconds * double(platformCount);
    }
    // Each side's count and price, as benchmark counters.
    void report(benchmark::State &state) const {
        state.counters["erp_requests"] = double(erpCount);
        state.counters["platform_requests"] = double(platformCount);
        state.counters["erp_floor_us_per_request"] = erp.seconds * 1e6;
        state.counters["platform_floor_us_per_request"] = platform.seconds * 1e6;
    }
};

inline HttpFloor httpFloor(const BenchDoublesProcess::Received &received) {
    return {received.erpCount, received.platformCount, httpPricePerRequest(received.erpSample),
            httpPricePerRequest(received.platformSample)};
}

} // namespace corvane::bench
