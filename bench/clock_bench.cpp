// The core's clock while benchmarking, from a chain of dependent integer additions (one cycle
// each on every x86-64 core): ns figures of the same run times this are cycles. The machine's
// performance counters are not always readable (virtual machines), this always is.
#include <benchmark/benchmark.h>

#include <cstdint>

namespace drubel {
namespace {

void cpuClock(benchmark::State& state) {
    constexpr int kAdds = 8000;
    uint64_t x = 0;
    for (auto _ : state) {
        for (int i = 0; i < kAdds / 8; ++i) {
#if defined(__GNUC__)
#define DRUBEL_ADD asm volatile("add $1, %0" : "+r"(x))
#else
#define DRUBEL_ADD ++x
#endif
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
            DRUBEL_ADD;
#undef DRUBEL_ADD
        }
    }
    benchmark::DoNotOptimize(x);
    state.counters["GHz"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kAdds * 1e-9, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(cpuClock);

}  // namespace drubel
