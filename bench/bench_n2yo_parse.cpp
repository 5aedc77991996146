// Reading a radio-passes reply into pass records: decoding the body and building every record.
#include "app/n2yo/n2yo_service.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

// Builds a reply with count passes whose values depend only on i: starts 5,580 s apart, the
// maximum 300 s and the end 610 s after the start. For i = 95 this gives startAz 307.75, maxAz
// 50.4 and maxEl 24.55.
QByteArray replyWithPasses(int count) {
    nlohmann::ordered_json passes = nlohmann::ordered_json::array();
    const qint64 first = 1740837909;
    for (int i = 0; i < count; ++i) {
        const qint64 start = first + qint64(i) * 5580;
        passes.push_back({{"startAz", 312.75 - i % 90},
                          {"startAzCompass", "NW"},
                          {"startUTC", start},
                          {"maxAz", 35.4 + i % 40},
                          {"maxAzCompass", "NE"},
                          {"maxEl", 10.0 + (i % 80) * 0.97},
                          {"maxUTC", start + 300},
                          {"endAz", 118.2},
                          {"endAzCompass", "ESE"},
                          {"endUTC", start + 610}});
    }
    // ordered_json keeps keys in insertion order, so the body's layout is the same on every run.
    nlohmann::ordered_json reply = {{"info",
                                     {{"satid", 25544},
                                      {"satname", "SPACE STATION"},
                                      {"transactionscount", 12},
                                      {"passescount", count}}},
                                    {"passes", passes}};
    // Compact text, built once outside the timed loop.
    return QByteArray::fromStdString(reply.dump());
}

void BM_DecodeRadioPasses(benchmark::State& state) {
    const QByteArray body = replyWithPasses(int(state.range(0)));
    const QString name = QStringLiteral("ISS");
    for (auto _ : state) {
        PassRecordList records = N2YOService::decodeRadioPassesReply(body, name);
        benchmark::DoNotOptimize(records);
    }
    // Passes and body bytes per iteration feed the rate counters.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeRadioPasses)->Arg(1000)->Unit(benchmark::kMillisecond);

// The records as a JSON text, as the exports of the pass pages write them.
void BM_DumpRecords(benchmark::State& state) {
    // Decoded once, outside the timed part, so only conversion and dumping are measured.
    const PassRecordList records =
        N2YOService::decodeRadioPassesReply(replyWithPasses(int(state.range(0))), "ISS");
    for (auto _ : state) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const PassRecord& record : records)
            list.push_back(record);
        std::string text = list.dump();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DumpRecords)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
