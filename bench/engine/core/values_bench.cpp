// Every position, colour and transform of the XML descriptions passes through these readers while
// the game loads, and property maps hold every setting.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/property_map.h"
#include "engine/core/records.h"
#include "engine/core/text.h"

namespace {

void transformParse(benchmark::State& state) {
    const std::string text = "512 384 0 64 32 0 0 0 1.5707964 1 1 1";
    QEL::JS_TRANSFORM transform;
    for (auto _ : state) {
        transform.parse(text);
        benchmark::DoNotOptimize(transform);
    }
}
BENCHMARK(transformParse);

void propertyMapSetString(benchmark::State& state) {
    JCPropertyMap map;
    for (auto _ : state) {
        map.setString("condition_to_pass", "12 7");
        benchmark::DoNotOptimize(map.find("condition_to_pass"));
    }
}
BENCHMARK(propertyMapSetString);

void formatWideTime(benchmark::State& state) {
    wchar_t buffer[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(QEL::formatWide(buffer, 64, L"%s %05d %.2f", L"Score", 4200, 3.25));
        benchmark::DoNotOptimize(QEL::formatTime(3725.0f));
    }
}
BENCHMARK(formatWideTime);

}  // namespace
