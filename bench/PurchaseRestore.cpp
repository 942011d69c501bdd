// A restore of many open purchases, posted and dispatched as the store's events, against only reading them from
// the store's file, at a thousand and at sixteen thousand: a purchase event that looks its record up in every
// record before it shows as a ratio that grows with the count (20,000 held the frame four seconds).
#include "Files/Function/Function_IAP.h"
#include "Files/IAP/IAPProduct_Class.h"
#include "Files/IAP/IAP_Store.h"
#include "Files/Run/Run_Stages.h"
#include "Host/Store/LocalStore.h"
#include "RatioReporter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
struct StoreFile
{
    std::string path;
    explicit StoreFile(int64_t purchases)
    {
        char pattern[] = "/tmp/bench-storeXXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) std::abort();
        close(fd);
        path = pattern;
        std::string lines = "product coins 0.99 Consumable A bag of coins\n";
        for (int64_t i = 1; i <= purchases; ++i)
            lines += "purchase order-" + std::to_string(i) + " coins token-" + std::to_string(i) + " 0\n";
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(lines.data(), 1, lines.size(), f);
        std::fclose(f);
        setenv("SKARNHOLD_STORE_FILE", path.c_str(), 1);
        g_IAPFireEvent = [](int32_t) {};
    }
    ~StoreFile()
    {
        g_IAPFireEvent = Event_FireOther;
        IAP_Reset();
        unsetenv("SKARNHOLD_STORE_FILE");
        unlink(path.c_str());
    }
};

void Restores_Purchases(benchmark::State& state)
{
    const StoreFile store(state.range(0));
    for (auto _ : state)
    {
        IAPStore_RestorePurchases();
        IAP_DispatchEvents();
        state.PauseTiming();
        IAP_Reset();
        state.ResumeTiming();
    }
}
BENCHMARK(Restores_Purchases)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

void Reads_Purchases(benchmark::State& state)
{
    const StoreFile store(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalStore_OpenPurchases());
}
BENCHMARK(Reads_Purchases)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, "Restores", "Reads",
                                   "a restore of open purchases over reading them from the store (goal: the same "
                                   "ratio at every count)");
}
