// evalset: writes the evaluation set of the inspection engine into a folder.
//
//   evalset FOLDER [--size WxH] [--scene mould|castings|insert|steel|photo:PATH] [--colour]
//           [--regions N] [--ok-repeats N] [--ng-repeats N] [--shop-floor]
//
// FOLDER gets template0..2.png (the clean scene resampled), one picture per
// frame (frame<NNN>.png), regions.csv (the inspection regions of
// mouldRegions, x y width height) and truth.csv: file, verdict (OK or NG),
// perturbation, strength, object size, contrast, polarity, object box, and the
// template-to-frame transform, and the frame described in words (the mix of
// a compound frame). --shop-floor adds the frames of mist, drift, a knocked
// camera, vibration, mixes of changes and the objects a person sees (with
// and without changes), as bench_detection judges them. The same arguments
// give the same files.
#include "evalset.h"
#include "mouldregions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription("Writes the inspection engine's evaluation set.");
    args.addHelpOption();
    args.addPositionalArgument("folder", "output folder");
    args.addOption({"size", "picture size", "WxH", "1280x1024"});
    args.addOption({"scene", "mould, castings, insert, steel or photo:PATH", "name", "mould"});
    args.addOption({"colour", "colour pictures"});
    args.addOption({"regions", "inspection regions (grid)", "n", "24"});
    args.addOption({"ok-repeats", "OK frames per perturbation and strength", "n", "2"});
    args.addOption({"ng-repeats", "NG frames per size, contrast and polarity", "n", "3"});
    args.addOption({"shop-floor", "also mist, drift, camera movement, mixes of changes and the objects a person sees"});
    args.process(app);

    const QString folder = args.positionalArguments().value(0);
    int w = 0, h = 0;
    if (folder.isEmpty() || std::sscanf(qPrintable(args.value("size")), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) {
        std::fprintf(stderr, "evalset: give an output folder and --size WxH\n");
        return 1;
    }
    const QString sceneName = args.value("scene");
    if (sceneName != "mould" && sceneName != "castings" && sceneName != "insert" && sceneName != "steel"
        && !sceneName.startsWith("photo:")) {
        std::fprintf(stderr, "evalset: --scene is mould, castings, insert, steel or photo:PATH\n");
        return 1;
    }
    QDir().mkpath(folder);
    const evalset::Scene scene = evalset::MakeScene(sceneName.toStdString(), cv::Size(w, h), args.isSet("colour"));
    std::vector<cv::Rect> regions;
    for (const QRect& r : mouldRegions(w, h, qBound(1, args.value("regions").toInt(), 50)))
        regions.emplace_back(r.x(), r.y(), r.width(), r.height());

    for (size_t k = 0; k < scene.templates.size(); ++k)
        cv::imwrite(QStringLiteral("%1/template%2.png").arg(folder).arg(k).toStdString(), scene.templates[k]);

    QFile regionFile(folder + "/regions.csv");
    QFile truthFile(folder + "/truth.csv");
    if (!regionFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || !truthFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "evalset: cannot write into %s\n", qPrintable(folder));
        return 1;
    }
    QTextStream rs(&regionFile), ts(&truthFile);
    for (const cv::Rect& r : regions)
        rs << r.x << ' ' << r.y << ' ' << r.width << ' ' << r.height << '\n';
    ts << "file,verdict,perturbation,strength,size,contrast,polarity,x,y,w,h,a00,a01,a02,a10,a11,a12,description\n";
    const int okRepeats = args.value("ok-repeats").toInt(), ngRepeats = args.value("ng-repeats").toInt();
    auto plans = evalset::Plans(int(regions.size()), okRepeats, ngRepeats);
    if (args.isSet("shop-floor")) {
        for (const auto& more : {evalset::ShopFloorPlans(okRepeats), evalset::CameraPlans(okRepeats),
                                 evalset::CompoundPlans(8 * okRepeats, 300000), evalset::ObjectPlans(int(regions.size()), ngRepeats),
                                 evalset::CompoundPlans(4 * ngRepeats, 600000, int(regions.size()))})
            plans.insert(plans.end(), more.begin(), more.end());
    }
    int n = 0;
    for (const evalset::FramePlan& plan : plans) {
        const evalset::Frame f = evalset::Render(scene, regions, plan);
        const QString name = QStringLiteral("frame%1.png").arg(n++, 3, 10, QChar('0'));
        cv::imwrite((folder + "/" + name).toStdString(), f.image);
        const cv::Mat& m = f.templateToFrame;
        ts << name << ',' << (plan.ng() ? "NG" : "OK") << ',' << evalset::PerturbationName(plan.perturbation) << ','
           << plan.strength << ',' << plan.objectSize << ',' << (plan.ng() ? (plan.highContrast ? "high" : "low") : "")
           << ',' << (plan.ng() ? (plan.bright ? "bright" : "dark") : "") << ',' << f.object.x << ',' << f.object.y
           << ',' << f.object.width << ',' << f.object.height;
        for (int i = 0; i < 6; ++i)
            ts << ',' << m.at<double>(i / 3, i % 3);
        ts << ',' << QString::fromStdString(plan.Describe()) << '\n';
    }
    std::printf("evalset: %s scene %dx%d%s, %d frames, %zu regions in %s\n", qPrintable(sceneName), w, h,
                scene.colour ? " colour" : "", n, regions.size(), qPrintable(folder));
    return 0;
}
