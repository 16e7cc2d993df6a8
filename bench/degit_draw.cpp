// Redrawing one 4-position digit cell: a new Value draws the persistent image again.
#include "platform/Fonts.h"
#include "platform/ModalInput.h"
#include "widgets/M_Degit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Each pass sets a fare 10 above the last, so no pass repeats the value before it. After 9990 the
// fare returns to 100, which keeps it within the cell's four positions.
void BM_RedrawFourPositions(benchmark::State &state)
{
    M_Degit cell;
    cell.setKeta(4);
    cell.setDegitSize(static_cast<qint16>(state.range(0)));
    cell.setDegitStyle(static_cast<qint16>(state.range(1)));
    cell.setFillZero(1);
    qint16 fare = 100;
    for (auto _ : state) {
        cell.setValue(QVariant::fromValue<qint16>(fare));
        fare = static_cast<qint16>(fare == 9990 ? 100 : fare + 10);
        // constBits() reads the image without detaching it, so no pixel copy is timed.
        benchmark::DoNotOptimize(cell.image().constBits());
    }
}
BENCHMARK(BM_RedrawFourPositions)
    ->ArgNames({"size", "style"})
    ->Args({0, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Args({3, 2})
    ->Unit(benchmark::kMicrosecond);

// The flag flips after each pass, so the reported time averages both values given to ResetDegit().
void BM_ResetDegit(benchmark::State &state)
{
    M_Degit cell;
    bool lit = false;
    for (auto _ : state) {
        cell.ResetDegit(lit);
        lit = !lit;
    }
}
BENCHMARK(BM_ResetDegit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform while it is constructed, so this comes first; the 0 keeps a
    // value already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    platform::installModalInput();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
