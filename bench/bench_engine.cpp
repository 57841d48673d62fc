// Speed and memory of one camera's inspection engine.
//
//   build/bench/bench_engine
//
// Synthetic 1920 x 1080 grey frames (a textured plate), 10 templates (the
// plate with sensor noise), one stage of 50 regions of mixed algorithms:
// 12 defect, 8 spot, 8 black area, 8 white area, 6 white number and 8
// similarity, 60..200 pixels a side. OpenCV runs on one thread, so every
// figure is for one core. The context lines above the table name the machine,
// the image, the regions and the engine's memory.
#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "cammerwidgetbase.h"
#include "main.h"
#include "synthscene.h"
#include "wizardpara.h"

#include <QFile>
#include <QString>
#include <QThread>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kW = 1920, kH = 1080, kTemplates = 10;

cv::Mat Buffer(std::vector<uchar>& b) { return cv::Mat(kH, kW, CV_8UC1, b.data()); }

struct Rig {
    WizardPara para;
    std::unique_ptr<CammerWidgetBase> view = std::make_unique<CammerWidgetBase>(0);
    std::unique_ptr<CammerRecong> engine;
    cv::Mat plate;

    Rig()
    {
        gpWPara = &para;
        gTempNum = kTemplates;
        gisColor = 0;
        for (int g = 0; g < 8; ++g)
            para.isDetectUsed[g] = g == 0 ? 1 : 0;   // stage 0 only
        para.positionMode = 0; // on
        para.amplify = 1;
        para.defectKernel = 3;
        para.defectArea = 100;
        para.searchMargin = 100;
        para.isMatchBright = 1;
        para.isHomography = 1;
        para.openKernel = 3; // minimum spot size
        view->AllocateImageBuffers(kW, kH, false, 8, kTemplates);

        synth::Scene(kW, kH, 4).convertTo(plate, CV_8U, 0.6, 70);
        for (int k = 0; k < kTemplates; ++k) {
            synth::Noisy(plate, 3.0, 10 + k).copyTo(cv::Mat(kH, kW, CV_8UC1, view->takeTemplateSlot(0, k)));
            view->templateValid[0][size_t(k)] = 1;
        }
        view->templateCount[0] = kTemplates;

        const int algs[] = {kAlgDefect, kAlgSpot, kAlgBlackArea, kAlgWhiteArea, kAlgWhiteNumber, kAlgSimilarity};
        const int counts[] = {12, 8, 8, 8, 6, 8};
        // Sensitivity, least spot area, darkest black, brightest white, white
        // number grey, least similarity: the plate (grey 70..223) passes.
        const int para1[] = {25, 0, 40, 230, 215, 60};
        cv::RNG rng(5);
        CammerSingleton& s = *view->savedStore;
        int j = 0;
        for (int a = 0; a < 6; ++a) {
            for (int i = 0; i < counts[a]; ++i, ++j) {
                const int w = rng.uniform(60, 201), h = rng.uniform(60, 201);
                const QRect r(rng.uniform(0, kW - w), rng.uniform(0, kH - h), w, h);
                s.roiFunc[0][j] = algs[a];
                s.roiShape[0][j] = kShapeRect;
                s.roiRect[0][j].imageRect = r;
                s.roiPara1[0][j] = para1[a];
                s.roiPara2[0][j] = 300;
                s.roiPara3[0][j] = algs[a] == kAlgSpot ? (40 << 8) : 3;
                view->roiMask[0][j] = s.RegionMask(0, j);
            }
        }
        s.roiNum[0] = j;
        engine = std::make_unique<CammerRecong>(view->savedStore.get(), view.get());
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// The plate as a live frame: noise, a small move, and a dark square in the
// first defect region and the first black-area region, a bright one in the
// first white-area region.
cv::Mat LiveFrame(Rig& rig)
{
    cv::Mat live;
    MoveImage(synth::Noisy(rig.plate, 3.0, 999), live, 1, -1);
    for (int j : {0, 20, 28}) {
        const QRect r = rig.view->savedStore->RegionImageRect(0, j);
        live(cv::Rect(r.center().x() - 10, r.center().y() - 10, 20, 20)).setTo(j == 28 ? 255 : 0);
    }
    return live;
}

void Run(benchmark::State& state)
{
    Rig& rig = TheRig();
    LiveFrame(rig).copyTo(Buffer(rig.view->inspectImage));
    for (auto _ : state)
        rig.engine->Run(0);
    int ng = 0;
    for (int j = 0; j < rig.view->savedStore->roiNum[0]; ++j)
        ng += rig.view->regionOK[0][j] ? 0 : 1;
    state.SetLabel(QString("%1 of 50 regions NG").arg(ng).toStdString());
}
BENCHMARK(Run)->Unit(benchmark::kMillisecond);

// The default model window (3/4 of the frame) searched with a margin of 100.
void ShapeMatch(benchmark::State& state)
{
    Rig& rig = TheRig();
    rig.para.searchAngle = int(state.range(0));
    rig.engine->CreateShape(0);
    if (state.range(0) > 0) {
        synth::Turned(rig.plate, cv::Point2f(kW / 2.f, kH / 2.f), 4.0, cv::Point2f(7, -5))
            .copyTo(Buffer(rig.view->alignedImage));
    } else {
        cv::Mat aligned = Buffer(rig.view->alignedImage);
        MoveImage(rig.plate, aligned, 7, -5);
    }
    for (auto _ : state)
        rig.engine->ShapeMatch();
    state.SetLabel(QString("rotation range %1 deg").arg(state.range(0)).toStdString());
    rig.para.searchAngle = 0;
}
BENCHMARK(ShapeMatch)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void HomoTransShape(benchmark::State& state)
{
    Rig& rig = TheRig();
    cv::Mat r = cv::getRotationMatrix2D(cv::Point2f(kW / 2.f, kH / 2.f), 2.0, 1.0);
    r.at<double>(0, 2) += 15;
    r.at<double>(1, 2) -= 9;
    cv::warpAffine(rig.plate, Buffer(rig.view->rawFrame), r, rig.plate.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    for (auto _ : state)
        rig.engine->HomoTransShape(0);
    state.SetLabel(rig.engine->homo[0].lastReason().isEmpty() ? "aligned" : "not aligned");
}
BENCHMARK(HomoTransShape)->Unit(benchmark::kMillisecond);

void VarTrain(benchmark::State& state)
{
    Rig& rig = TheRig();
    for (auto _ : state)
        rig.engine->VarTrain(0);
    state.SetLabel("10 templates, 50 regions");
}
BENCHMARK(VarTrain)->Unit(benchmark::kMillisecond);

size_t Allocated()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

QString CpuModel()
{
    QFile f("/proc/cpuinfo");
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("model name"))
                return QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
    return "unknown";
}

} // namespace

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    Rig& rig = TheRig();
    // Heap held by one more engine over the same view, trained for the stage.
    const size_t before = Allocated();
    auto second = std::make_unique<CammerRecong>(rig.view->savedStore.get(), rig.view.get());
    const size_t engineBytes = Allocated() - before + sizeof(CammerRecong);
    second.reset();

    benchmark::AddCustomContext("machine", QString("%1 cores, %2").arg(QThread::idealThreadCount()).arg(CpuModel()).toStdString());
    benchmark::AddCustomContext("opencv threads", "1");
    benchmark::AddCustomContext("image", "1920 x 1080 grey, 10 templates");
    benchmark::AddCustomContext("regions", "50 in stage 0: 12 defect, 8 spot, 8 black, 8 white, 6 white number, 8 similarity");
    benchmark::AddCustomContext("engine memory",
                                QString("%1 MB (one trained stage with alignment; object itself %2 KB)")
                                    .arg(double(engineBytes) / (1024.0 * 1024.0), 0, 'f', 1)
                                    .arg(double(sizeof(CammerRecong)) / 1024.0, 0, 'f', 1)
                                    .toStdString());
    size_t viewBytes = rig.view->rawFrame.size() * 3 + rig.view->blobImage.size();
    for (int s = 0; s < kStages; ++s) {
        viewBytes += rig.view->ignoreImage[s].size();
        for (const auto& slot : rig.view->templates[s])
            viewBytes += slot.size();
    }
    benchmark::AddCustomContext("view buffers (not the engine)",
                                QString("%1 MB").arg(double(viewBytes) / (1024.0 * 1024.0), 0, 'f', 1).toStdString());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
