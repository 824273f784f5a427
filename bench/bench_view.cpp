// The timing picture: the Timing tab's paint at the dialog's size, and
// `orvane-cli draw`'s rendering to SVG and PNG, on the offscreen platform.
//
// The paint rows draw into an image of the view's size inside the main
// dialog (the widget's own paint goes through the same call); one row draws
// the real view widget, backing store included. The extreme row is a frame of
// 2^32 - 2 PCLK in lines of 1 PCLK with 2^31 - 1 HS and DE pulses: it must
// cost what the example costs.
#include "COrvaneDlg.h"
#include "ExampleRecords.h"
#include "QIVSettingHelper.h"
#include "TimingPicture.h"
#include "TimingViewPage.h"
#include "tk_services.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

QSize g_viewSize;  // the view's size in the main dialog
QFont g_font;      // the view's font
TimingView* g_view = nullptr;

timingview::TimingScene Example() {
    CQIVSettingHelper record;
    if (record.LoadFrom(ORVANE_EXAMPLE_SETTINGS, nullptr, CQIVSettingHelper::kLoadAlone) != 0) std::fprintf(stderr, "cannot load the example\n");
    return timingview::SceneOf(record, CQIVSettingHelper::Clocks());
}

timingview::TimingScene Extreme() {
    CQIVSettingHelper record;
    testsupport::SetExtremeFrame(record);
    return timingview::SceneOf(record, CQIVSettingHelper::Clocks());
}

void PaintAtDialogSize(benchmark::State& state, const timingview::TimingScene& scene) {
    QImage image(g_viewSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        const timingview::PictureLayout layout = timingview::Paint(painter, QRectF(image.rect()), scene, g_font);
        benchmark::DoNotOptimize(layout.labels.size());
    }
    state.SetLabel(QStringLiteral("%1x%2 px").arg(g_viewSize.width()).arg(g_viewSize.height()).toStdString());
}

void BM_ViewPaint_Example(benchmark::State& state) { PaintAtDialogSize(state, Example()); }
BENCHMARK(BM_ViewPaint_Example)->Unit(benchmark::kMillisecond);

void BM_ViewPaint_Extreme(benchmark::State& state) { PaintAtDialogSize(state, Extreme()); }
BENCHMARK(BM_ViewPaint_Extreme)->Unit(benchmark::kMillisecond);

// The widget in the shown dialog: a synchronous repaint through the backing
// store, as the window system asks for one.
void BM_ViewRepaint_Widget(benchmark::State& state) {
    for (auto _ : state) g_view->repaint();
}
BENCHMARK(BM_ViewRepaint_Widget)->Unit(benchmark::kMillisecond);

void BM_Draw_Svg(benchmark::State& state) {
    const timingview::TimingScene scene = Example();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            timingview::Render(scene, QSize(720, 840), timingview::DialogFont(), timingview::Format::Svg).size());
}
BENCHMARK(BM_Draw_Svg)->Unit(benchmark::kMillisecond);

void BM_Draw_Png(benchmark::State& state) {
    const timingview::TimingScene scene = Example();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            timingview::Render(scene, QSize(720, 840), timingview::DialogFont(), timingview::Format::Png).size());
}
BENCHMARK(BM_Draw_Png)->Unit(benchmark::kMillisecond);

// Modal runs show the dialog and return at once, leaving it up.
class BenchServices : public tk::QtServices {
public:
    int RunModal(tk::Dialog& dialog) override {
        dialog.show();
        QCoreApplication::processEvents();
        return tk::IDCANCEL;
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    BenchServices services;
    tk::ScopedServices installed(services);
    {
        COrvaneDlg dlg(ORVANE_EXAMPLE_SETTINGS, ORVANE_EXAMPLE_SETTINGS);
        dlg.DoModal();
        dlg.show();  // the modal run hides the dialog when it ends
        dlg.m_tabCtrl->SetCurSel(1);
        QCoreApplication::processEvents();
        auto* page = dynamic_cast<TimingViewPage*>(dlg.m_pPages[1]);
        if (!page || !page->m_pView || !page->m_pView->isVisible()) {
            std::fprintf(stderr, "bench_view: the Timing tab did not show\n");
            return 1;
        }
        g_view = page->m_pView;
        g_viewSize = g_view->size();
        g_font = g_view->font();
        benchmark::RunSpecifiedBenchmarks();
        g_view = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
