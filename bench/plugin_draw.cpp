// Drawing one ticket with an NW-7 barcode onto the preview picture, as the preview does at every stop:
// clear the picture, then the library call (file check, placeholders, zint, painting).

#include "companion/Plugin.h"
#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QString kPlugin = QStringLiteral(MIRATOS_SOURCE_DIR "/data/demo/plugins/Nw7Barcode.4SP");

void DrawTicketWithBarcode(benchmark::State &state)
{
    PlgInfo info;
    if (KV4_GetPlgInfo(kPlugin, info) == 0) {
        state.SkipWithError("sample plug-in not readable");
        return;
    }
    QImage picture(info.PrevWidth, info.PrevHeight, QImage::Format_RGB32);
    qint16 stop = 1;
    for (auto _ : state) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        KV4_DrawSeiriken(kPlugin, painter, QStringLiteral("市役所前"), QStringLiteral("05-12-2024"),
                         QStringLiteral("08:15:30"), 12, stop, stop, 1);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
        stop = static_cast<qint16>(stop % 40 + 1);
    }
}
BENCHMARK(DrawTicketWithBarcode)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
