// The state container's cost beside hand-written code doing the same work.

#include "platform/state/state.h"
#include "base/helpers.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using namespace quelmo;
using namespace quelmo::state;

constexpr int kDependents = 100;

inline const auto sourceProvider = StateProvider<int>(0);
inline const auto derivedFamily =
    ProviderFamily<int, int>([](Ref &ref, const int &offset) { return ref.watch(sourceProvider) + offset; });

// One change of a value that 100 computed values watch, each listened to (a screen each).
void containerPropagation(benchmark::State &state)
{
    Container container;
    std::vector<Subscription> subscriptions;
    long long sum = 0;
    for (int k = 0; k < kDependents; ++k)
        subscriptions.push_back(container.listen(derivedFamily(k), [&sum](int, int next) { sum += next; }));
    int value = 0;
    for (auto _ : state)
        container.set(sourceProvider, ++value);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kDependents);
}
BENCHMARK(containerPropagation);

// The same by hand: 100 derived values recomputed and 100 callbacks told.
void bareCallbacks(benchmark::State &state)
{
    std::vector<int> derived(kDependents);
    std::vector<std::function<void(int, int)>> callbacks;
    long long sum = 0;
    for (int k = 0; k < kDependents; ++k)
        callbacks.emplace_back([&sum](int, int next) { sum += next; });
    int value = 0;
    for (auto _ : state) {
        ++value;
        for (int k = 0; k < kDependents; ++k) {
            const int previous = derived[k];
            derived[k] = value + k;
            if (previous != derived[k])
                callbacks[k](previous, derived[k]);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kDependents);
}
BENCHMARK(bareCallbacks);

// Reading an up-to-date family member (what a screen's refresh does per provider).
void containerRead(benchmark::State &state)
{
    Container container;
    for (int k = 0; k < kDependents; ++k)
        benchmark::DoNotOptimize(container.read(derivedFamily(k)));
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.read(derivedFamily(k)));
        k = (k + 1) % kDependents;
    }
}
BENCHMARK(containerRead);

void bareRead(benchmark::State &state)
{
    std::vector<int> derived(kDependents, 1);
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(derived[k]);
        k = (k + 1) % kDependents;
    }
}
BENCHMARK(bareRead);

// A period's key hashed, as every read of a provider family keyed by a period hashes it: the
// dashboard's week (local date-times, as the screens make them), beside hashing its two instants
// kept as numbers.
void periodKeyHash(benchmark::State &state)
{
    const Period week = getCurrentWeek();
    for (auto _ : state)
        benchmark::DoNotOptimize(qHash(week, 0));
}
BENCHMARK(periodKeyHash);

void bareInstantsHash(benchmark::State &state)
{
    const Period week = getCurrentWeek();
    const qint64 from = week.from->toMSecsSinceEpoch(), to = week.to->toMSecsSinceEpoch();
    for (auto _ : state)
        benchmark::DoNotOptimize(qHashMulti(0, from, to));
}
BENCHMARK(bareInstantsHash);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
