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

// The processor seconds per request that the HTTP layer alone spends sending sampled requests
// again, one after another, to the same doubles and reading their answers: the median of three
// rounds, since one round's reading varies from run to run far more than the pass's own. The
// requests are rebuilt from the record before the clock starts: that is the benchmark's work,
// not the client's.
inline double httpSecondsPerRequest(const Json &sample) {
    if (sample.empty())
        return 0.0;
    std::vector<HttpRequest> requests;
    requests.reserve(sample.size());
    for (const Json &r : sample)
        requests.push_back(recordedRequest(r));
    HttpClient client;
    std::array<double, 3> rounds{};
    for (double &round : rounds) {
        const double before = cpuSeconds();
        for (const HttpRequest &request : requests) {
            const HttpResponse answer = test::await(client.send(request));
            benchmark::DoNotOptimize(answer);
        }
        round = (cpuSeconds() - before) / double(requests.size());
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[1];
}

// The floor of the pass benchmarks: what the HTTP layer alone spends on the requests both doubles
// received, each double's count priced by its own sample (their requests differ in kind and
// size: the ERP's are posts, each on a connection of its own).
struct HttpFloor {
    qint64 erpCount = 0;
    qint64 platformCount = 0;
    double erpSecondsPerRequest = 0.0;
    double platformSecondsPerRequest = 0.0;

    double seconds() const {
        return erpSecondsPerRequest * double(erpCount) + platformSecondsPerRequest * double(platformCount);
    }
    // Each side's count and price, as benchmark counters.
    void report(benchmark::State &state) const {
        state.counters["erp_requests"] = double(erpCount);
        state.counters["platform_requests"] = double(platformCount);
        state.counters["erp_floor_us_per_request"] = erpSecondsPerRequest * 1e6;
        state.counters["platform_floor_us_per_request"] = platformSecondsPerRequest * 1e6;
    }
};

inline HttpFloor httpFloor(const BenchDoublesProcess::Received &received) {
    return {received.erpCount, received.platformCount, httpSecondsPerRequest(received.erpSample),
            httpSecondsPerRequest(received.platformSample)};
}

} // namespace corvane::bench
