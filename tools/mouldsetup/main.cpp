// mouldsetup: a working folder set up to guard the stand-in cameras'
// synthetic mould.
//
//   mouldsetup FOLDER [--cameras N] [--size WxH] [--screen WxH] [--regions R]
//              [--stages LIST] [--templates T] [--colour] [--set NAME=VALUE ...]
//
// For cameras 1..N: template 0 of every stage is the clean mould scene as a
// grey camera of that size sends it ("./cammer<c><s>/template0.bmp"; with
// --colour as a colour camera sends it, 32 bits a pixel), the
// stages of LIST have T such templates (template0 .. template<T-1>), and
// stages of LIST (default 0,1) get R defect regions (table "cammer<c-1>" of
// "PARAM.db", in full-screen coordinates of a WxH screen, the panel's screen).
// --set changes settings of the parameter record: D0..D7 (stage delays,
// tenths), alarmPolarity, and the record's own field names listed by --help.
#include "mouldregions.h"
#include "paramstore.h"
#include "simscene.h"
#include "wizardpara.h"

#include <QCommandLineParser>
#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>

namespace {

QMap<QString, int32_t*> settingFields(WizardPara& p)
{
    QMap<QString, int32_t*> f{
        {"machineMode", &p.machineMode}, {"subMode", &p.subMode}, {"isSemiAuto", &p.isSemiAuto},
        {"isProductDetect", &p.isProductDetect}, {"isOutPulse", &p.isOutPulse}, {"isThimblePulse", &p.isThimblePulse},
        {"reCheckNum", &p.reCheckNum}, {"preCutTime", &p.preCutTime}, {"closeReHold", &p.closeReHold},
        {"thimbleReHold", &p.thimbleReHold}, {"inConfirmTime", &p.inConfirmTime}, {"noInputTime", &p.noInputTime},
        {"picNumOK", &p.picNumOK}, {"picNumNG", &p.picNumNG}, {"lcdOffTime", &p.lcdOffTime},
        {"isDoorTrigger", &p.isDoorTrigger}, {"isRealTimeROI", &p.isRealTimeROI}, {"tempNum", &p.tempNum},
        {"isPswUsed", &p.isPswUsed}, {"isStatistics", &p.isStatistics}, {"defectArea", &p.defectArea},
        {"alarmPolarity", &p.outPolarity[2]}, {"positionMode", &p.positionMode}, {"cameraSpeed", &p.cameraSpeed},
        {"isHomography", &p.isHomography}, {"isColorMode", &p.isColorMode},
        {"isGrayNotHue", &p.isGrayNotHue},
    };
    for (int s = 0; s < 8; ++s)
        f.insert(QStringLiteral("D%1").arg(s), &p.trigInDelay[s]);
    return f;
}

bool fail(const QString& text)
{
    std::fprintf(stderr, "mouldsetup: %s\n", qPrintable(text));
    return false;
}

bool run(const QCommandLineParser& args)
{
    const QString folder = args.positionalArguments().value(0);
    if (folder.isEmpty() || !QFile::exists(folder + "/PARAM.db"))
        return fail("give a working folder with PARAM.db (made by mkworkdir)");
    int w = 640, h = 480, sw = 1920, sh = 1080;
    if (std::sscanf(qPrintable(args.value("size")), "%dx%d", &w, &h) != 2 || w < 8 || h < 8)
        return fail("--size wants WxH");
    if (std::sscanf(qPrintable(args.value("screen")), "%dx%d", &sw, &sh) != 2 || sw < 8 || sh < 8)
        return fail("--screen wants WxH");
    const int cameras = qBound(1, args.value("cameras").toInt(), 8);
    const int regions = qBound(0, args.value("regions").toInt(), 50);
    const int templates = qBound(1, args.value("templates").toInt(), 10);
    QList<int> stages;
    for (const QString& s : args.value("stages").split(',', Qt::SkipEmptyParts))
        stages << qBound(0, s.toInt(), 7);

    // The clean scene as the stand-in sends it to a grey camera.
    sim::ImageSource scene;
    scene.configure("mould", w, h);
    scene.forceDefect(0);
    QImage clean(w, h, QImage::Format_Indexed8);
    QVector<QRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey << qRgb(i, i, i);
    clean.setColorTable(grey);
    std::vector<unsigned char> frame(size_t(w) * size_t(h));
    scene.render(0, 0.0, 1, frame.data());
    for (int y = 0; y < h; ++y)
        std::memcpy(clean.scanLine(y), frame.data() + size_t(y) * size_t(w), size_t(w));
    if (args.isSet("colour")) {
        // Blue, green, red bytes from the stand-in, as the view keeps them.
        frame.resize(size_t(w) * size_t(h) * 3);
        scene.render(0, 0.0, 3, frame.data());
        clean = QImage(frame.data(), w, h, w * 3, QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32);
    }

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mouldsetup");
    db.setDatabaseName(folder + "/PARAM.db");
    if (!db.open())
        return fail("cannot open PARAM.db: " + db.lastError().text());
    QSqlQuery q(db);
    const QVector<QRect> boxes = mouldRegions(w, h, regions);
    const double fx = double(sw) / w, fy = double(sh) / h;
    for (int c = 0; c < cameras; ++c) {
        for (int s = 0; s < 8; ++s) {
            const QString dir = QStringLiteral("%1/cammer%2%3").arg(folder).arg(c + 1).arg(s + 1);
            QDir().mkpath(dir);
            for (int k = 0; k < (stages.contains(s) ? templates : 1); ++k) {
                const QString file = QStringLiteral("%1/template%2.bmp").arg(dir).arg(k);
                if (!clean.save(file))
                    return fail("cannot write " + file);
            }
        }
        const QString table = QStringLiteral("cammer%1").arg(c);
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(name TEXT, value TEXT)").arg(table)))
            return fail(q.lastError().text());
        for (int s : stages) {
            q.exec(QStringLiteral("DELETE FROM %1 WHERE name='detect%2' OR name LIKE 'ROI%2-%'").arg(table).arg(s));
            q.exec(QStringLiteral("INSERT INTO %1 VALUES('detect%2','%3 0 0 0 0 0 0 0 0')").arg(table).arg(s).arg(boxes.size()));
            for (int j = 0; j < boxes.size(); ++j) {
                const QRect b = boxes[j];
                // Defect regions: kernel 3, sensitivity 40, area 60; rectangles
                // in full-screen coordinates; output group by region.
                q.exec(QStringLiteral("INSERT INTO %1 VALUES('ROI%2-%3','3 40 60 0 1 %4 0 %5 %6 %7 %8 ')")
                           .arg(table).arg(s).arg(j).arg(j % 4)
                           .arg(qRound(b.left() * fx)).arg(qRound(b.top() * fy))
                           .arg(qRound(b.right() * fx)).arg(qRound(b.bottom() * fy)));
            }
        }
    }

    WizardPara p;
    int language = 1;
    ParamStore::load(p, db, language);
    const QMap<QString, int32_t*> fields = settingFields(p);
    for (const QString& kv : args.values("set")) {
        const QStringList parts = kv.split('=');
        bool ok = false;
        const int value = parts.value(1).toInt(&ok);
        if (parts.size() != 2 || !ok || !fields.contains(parts[0]))
            return fail("unknown setting " + kv + " (known: " + QStringList(fields.keys()).join(' ') + ")");
        *fields[parts[0]] = value;
    }
    if (!ParamStore::save(p, db, language))
        return fail("cannot save the settings");
    db.close();
    std::printf("mouldsetup: %d camera(s) of %dx%d, %lld region(s) on stages %s, screen %dx%d\n", cameras, w, h,
                static_cast<long long>(boxes.size()), qPrintable(args.value("stages")), sw, sh);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.setApplicationDescription("Prepares a working folder to guard the stand-in cameras' synthetic mould.");
    args.addHelpOption();
    args.addPositionalArgument("folder", "working folder made by mkworkdir");
    args.addOption({"cameras", "number of cameras (1-8)", "n", "1"});
    args.addOption({"size", "camera picture size", "WxH", "640x480"});
    args.addOption({"screen", "the panel's screen size", "WxH", "1920x1080"});
    args.addOption({"regions", "defect regions per stage (0-50)", "n", "6"});
    args.addOption({"stages", "stages that get regions", "list", "0,1"});
    args.addOption({"templates", "templates of each stage of the list (1-10)", "n", "1"});
    args.addOption({"colour", "templates as a colour camera sends them"});
    args.addOption({"set", "a setting NAME=VALUE (repeatable)", "setting"});
    args.process(app);
    const bool ok = run(args);
    QSqlDatabase::removeDatabase("mouldsetup");
    return ok ? 0 : 1;
}
