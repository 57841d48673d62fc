// The camera view: template and ignore files, template capture, the camera
// settings it applies, frames, loss of the camera, and the engine's verdict
// on the view's own frames.
#include "cammerrecongnize.h"
#include "enginesinks.h"
#include "hcnetsdksim.h"
#include "panelfixture.h"
#include "resultimagecomposer.h"
#include "chart.h"
#include "temperaturechartdata.h"
#include "temperaturechartwidget.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>
#include <thread>

using namespace panel;

namespace {

constexpr int kW = 62; // not a multiple of 4: file rows are padded
constexpr int kH = 40;

QImage greyPicture(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar((value + x + 3 * y) & 0xFF);
    return image;
}

} // namespace

// Records the regions of the paint events of the widgets it watches.
class PaintRecorder : public QObject {
public:
    QVector<QRegion> regions;
    bool covered(const QRect& r) const
    {
        for (const QRegion& region : regions)
            if (QRegion(r).subtracted(region).isEmpty())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

class TstCammerWidget : public QObject, public WindowFixture {
    Q_OBJECT

    void build(int cameras = 1, int colour = 0)
    {
        folder->editParams([&](WizardPara& p) {
            p.tempNum = 10;
            p.isColorMode = colour;
        });
        openWindow(cameras, kW, kH);
    }

    // The window shown, its first view showing stage 1 live with one OK
    // region in the middle of the screen.
    CammerWidget* showOneRegion(int cameras)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        folder->addRegion(0, 1, 0, QRect(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2));
        build(cameras);
        w->show();
        CammerWidget* v = w->cammerWidget[0];
        w->curStage = 1;
        w->screenState = ScreenState::Verdict;
        gSource = EditorSource::Live;
        v->detectOK = true;
        v->regionOK[1][0] = true;
        return v;
    }

private slots:
    void initTestCase() { initProcess(); }
    void init() { openFolder(); }
    void cleanup() { stop(); }

    void templateFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing") << "none" << false;
        QTest::newRow("right size, 8-bit") << "grey" << true;
        QTest::newRow("wrong size") << "small" << false;
        QTest::newRow("1-bit") << "mono" << false;
        QTest::newRow("32-bit in grey mode") << "rgb" << false;
    }
    // Slot 3 of stage 1 from its file, row by row; anything else leaves the
    // slot empty. Slot 0 always holds a template (the synthetic one when its
    // file is missing).
    void templateFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QDir().mkpath(folder->root + "/cammer11");
        const QImage grey = greyPicture(kW, kH, 10);
        const QString file = folder->root + "/cammer11/template3.bmp";
        if (kind == "grey")
            QVERIFY(grey.save(file));
        else if (kind == "small")
            QVERIFY(greyPicture(kW - 2, kH, 10).save(file));
        else if (kind == "mono")
            QVERIFY(grey.convertToFormat(QImage::Format_Mono).save(file));
        else if (kind == "rgb")
            QVERIFY(grey.convertToFormat(QImage::Format_RGB32).save(file));
        build();
        CammerWidget* v = w->cammerWidget[0];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        v->useStage(1);
        QCOMPARE(v->templateCount[0], accepted ? 2 : 1);
        QCOMPARE(v->templateValid[0][3], accepted ? 1 : 0);
        QCOMPARE(v->templateCount[1], 1);
        const uchar* slot = v->templateSlot(0, 3);
        if (accepted) {
            for (int y = 0; y < kH; ++y)
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(slot) + y * kW, kW),
                         QByteArray(reinterpret_cast<const char*>(grey.constScanLine(y)), kW));
        } else {
            QVERIFY2(!slot, "a slot without a template holds no memory");
        }
        // Slots never filled take no memory either.
        for (int k = 4; k < 10; ++k)
            QVERIFY(!v->templateSlot(0, k));
        // The synthetic slot 0: the middle half white, inclusive bounds.
        const uchar* s0 = v->templateSlot(0, 0);
        QCOMPARE(int(s0[(kH / 4) * kW + kW / 4]), 255);
        QCOMPARE(int(s0[(3 * kH / 4) * kW + 3 * kW / 4]), 255);
        QCOMPARE(int(s0[(kH / 4 - 1) * kW + kW / 4]), 0);
        QCOMPARE(int(s0[(kH / 4) * kW + 3 * kW / 4 + 1]), 0);
        for (int k = 4; k < 10; ++k)
            QCOMPARE(v->templateValid[0][size_t(k)], 0);
        // The NG history takes its frames when NG frames come.
        for (const auto& stage : v->ngHistory)
            for (const auto& entry : stage)
                QCOMPARE(entry.capacity(), size_t(0));
    }

    // In colour every template is a colour picture: an 8-bit file is
    // refused and the synthetic template is made of whole pixels.
    void colourTemplates()
    {
        QDir().mkpath(folder->root + "/cammer11");
        QVERIFY(greyPicture(kW, kH, 10).save(folder->root + "/cammer11/template1.bmp"));
        QVERIFY(greyPicture(kW, kH, 10).convertToFormat(QImage::Format_RGB32).save(folder->root + "/cammer11/template2.bmp"));
        build(1, 1);
        CammerWidget* v = w->cammerWidget[0];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        QCOMPARE(v->frameBytes, 3 * kW * kH);
        QCOMPARE(v->templateValid[0][1], 0);
        QCOMPARE(v->templateValid[0][2], 1);
        const uchar* s0 = v->templateSlot(0, 0);
        const uchar* middle = s0 + 3 * ((kH / 2) * kW + kW / 2);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(middle), 3), QByteArray(3, char(255)));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(s0), 3), QByteArray(3, char(0)));
    }

    // A start finds its stored models current from the stage's files, left
    // where they are: the digest of the files is the digest of what the
    // stage holds once read (else every start would train anew), and a
    // changed template changes it (else a stale model would judge).
    void digestOfFilesIsOfMemory_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QStringList>("files"); // slot 0..n: a kind of file, or "" for none
        QTest::addColumn<bool>("points");       // an ignore file with points
        QTest::newRow("grey, placeholder in slot 0, points") << 0 << QStringList{"", "grey", "", "grey"} << true;
        QTest::newRow("grey, refused files") << 0 << QStringList{"grey", "small", "mono", "rgb"} << false;
        QTest::newRow("colour, 24- and 32-bit") << 1 << QStringList{"colour24", "colour32", "", "colour24"} << false;
        QTest::newRow("colour, other kinds, points") << 1 << QStringList{"", "png", "grey", "small"} << true;
    }
    void digestOfFilesIsOfMemory()
    {
        QFETCH(int, colour);
        QFETCH(QStringList, files);
        QFETCH(bool, points);
        const QString dir = folder->root + "/cammer12/";
        QDir().mkpath(dir);
        auto write = [&](int k, const QString& kind, int value) {
            const QString file = dir + QString("template%1.bmp").arg(k);
            QImage grey = greyPicture(kW, kH, value);
            if (kind == "grey")
                return grey.save(file);
            if (kind == "small")
                return greyPicture(kW - 2, kH, value).save(file);
            if (kind == "mono")
                return grey.convertToFormat(QImage::Format_Mono).save(file);
            if (kind == "rgb" || kind == "colour32")
                return grey.convertToFormat(QImage::Format_RGB32).save(file, "BMP");
            if (kind == "colour24") {
                QImage c = grey.convertToFormat(QImage::Format_BGR888);
                c.setPixel(3, 2, qRgb(200, 10, 90)); // blue and red told apart
                return c.save(file, "BMP");
            }
            if (kind == "png")
                return grey.convertToFormat(QImage::Format_RGB32).save(file, "PNG");
            return true;
        };
        for (int k = 0; k < files.size(); ++k)
            QVERIFY(write(k, files[k], 10 + k));
        if (points) {
            QImage mask = greyPicture(kW, kH, 0);
            mask.fill(0);
            mask.setPixel(5, 7, 1);
            QVERIFY(mask.save(dir + "ignorepoint.bmp"));
        }
        build(1, colour);
        CammerWidgetBase* v = w->cammerWidget[0];
        QVERIFY(!v->stageLoaded(1));
        ByteDigest fromFiles;
        v->digestStagePictures(1, fromFiles);
        QVERIFY2(!v->stageLoaded(1), "digested where the pictures are, not read into memory");
        v->useStage(1);
        ByteDigest fromMemory;
        v->digestStagePictures(1, fromMemory);
        QCOMPARE(fromFiles.result().toHex(), fromMemory.result().toHex());

        // One template changed in its file: another digest.
        v->releaseStage(1);
        const int changed = files.indexOf(colour ? "colour24" : "grey");
        QVERIFY(write(changed >= 0 ? changed : 3, colour ? "colour24" : "grey", 99));
        ByteDigest afterChange;
        v->digestStagePictures(1, afterChange);
        QVERIFY(afterChange.result() != fromFiles.result());
        v->useStage(1);
        ByteDigest changedInMemory;
        v->digestStagePictures(1, changedInMemory);
        QCOMPARE(afterChange.result().toHex(), changedInMemory.result().toHex());
    }

    // Each camera streams at the set speed from its first start: the start
    // does not stop the cameras to set it and start them again, which held
    // the GUI thread for every grab thread to end in turn.
    void cameraSpeedSetBeforeTheFirstStart()
    {
        folder->editParams([](WizardPara& p) { p.cameraSpeed = 7; });
        build(3);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(FakeCamera::state(c).streamCalls, QStringList({"speed 7", "start"}));
        // A speed changed later is set with the camera stopped.
        gpWPara->cameraSpeed = 4;
        w->cammerWidget[1]->SetSpeed();
        QCOMPARE(FakeCamera::state(1).streamCalls, QStringList({"speed 7", "start", "stop", "speed 4", "start"}));
    }

    // A template is kept and written in its camera's own form, grey in one
    // byte a pixel, colour in three, and reads back to the same bytes.
    void templatesInTheCameraFormat_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("fileBits");
        QTest::newRow("grey camera") << 0 << 8;
        QTest::newRow("colour camera") << 1 << 24;
    }
    void templatesInTheCameraFormat()
    {
        QFETCH(int, colour);
        QFETCH(int, fileBits);
        build(1, colour);
        CammerWidget* v = w->cammerWidget[0];
        const int bytes = kW * kH * (colour ? 3 : 1);
        QCOMPARE(v->frameBytes, bytes);
        uchar* slot = v->takeTemplateSlot(0, 1);
        QVERIFY(slot);
        QCOMPARE(v->templates[0][1].size(), size_t(bytes));
        for (int i = 0; i < bytes; ++i)
            slot[i] = uchar(i * 13 + i / 7);
        v->templateValid[0][1] = 1;
        const QByteArray written(reinterpret_cast<const char*>(slot), bytes);
        QVERIFY(v->SaveTemplate(0, 1));
        const QString file = folder->root + "/cammer11/template1.bmp";
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(30);
        QCOMPARE(int(uchar(head[28])), fileBits);
        f.close();
        // The other readers of the file (the region setup tool reads it with
        // Qt, as does the rest of the system) see the camera's picture:
        // byte 0 of a colour pixel is blue.
        const QImage read(file);
        QCOMPARE(read.size(), QSize(kW, kH));
        if (colour)
            QCOMPARE(read.pixel(1, 0), qRgb(uchar(written[5]), uchar(written[4]), uchar(written[3])));
        else
            QCOMPARE(qGray(read.pixel(1, 0)), int(uchar(written[1])));

        destroyWindow(w);
        build(1, colour);
        v = w->cammerWidget[0];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        QVERIFY(v->templateValid[0][1]);
        QCOMPARE(v->templates[0][1].size(), size_t(bytes));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->templateSlot(0, 1)), bytes), written);
    }

    // The regions' masks are made on the pool while the window opens, not as
    // the view is made: the start leaves every region of every shape, and of
    // the stages not judged too, with the mask the region store makes of it.
    void regionMasksAfterStart()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int cx = screen.width() / 2, cy = screen.height() / 2;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "masks");
            db.setDatabaseName(folder->root + "/PARAM.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            const auto row = [&](const QString& name, const QString& value) {
                q.exec(QStringLiteral("DELETE FROM cammer0 WHERE name='%1'").arg(name));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO cammer0 VALUES('%1','%2')").arg(name, value)));
            };
            row("detect1", "3 0 0 0 0 0 0 0 0");
            row("ROI1-0", QString("3 25 100 0 1 0 0 %1 %2 %3 %4").arg(cx / 2).arg(cy / 2).arg(cx).arg(cy));
            row("ROI1-1", QString("3 25 100 0 4 0 0 %1 %2 %3").arg(cx).arg(cy).arg(cy / 3 | (cy / 6) << 16));
            row("ROI1-2", QString("3 25 100 0 2 0 3 %1 %2 %3 %4 %5 %6").arg(cx).arg(cy / 4).arg(cx + cx / 2)
                                                                        .arg(cy).arg(cx / 3).arg(cy + cy / 2));
            row("detect4", "1 0 0 0 0 0 0 0 0"); // a stage not judged
            row("ROI4-0", QString("3 25 100 0 1 0 0 %1 %2 %3 %4").arg(cx / 4).arg(cy / 4).arg(cx / 2).arg(cy / 2));
            db.close();
        }
        QSqlDatabase::removeDatabase("masks");
        build(1);
        CammerWidget* v = w->cammerWidget[0];
        cv::Mat started[kStages][kRegionsPerStage];
        for (int g = 0; g < kStages; ++g)
            for (int j = 0; j < kRegionsPerStage; ++j)
                started[g][j] = v->roiMask[g][j].clone();
        QCOMPARE(v->savedStore->roiNum[1], 3);
        QCOMPARE(v->savedStore->roiNum[4], 1);
        // As the store made the masks when the view loaded them itself.
        QVERIFY(v->savedStore->LoadDatafromFile(v));
        for (int g = 0; g < kStages; ++g)
            for (int j = 0; j < v->savedStore->roiNum[g]; ++j) {
                const cv::Mat& made = v->roiMask[g][j];
                QVERIFY2(!made.empty(), qPrintable(QString("stage %1 region %2").arg(g).arg(j)));
                QCOMPARE(started[g][j].size(), made.size());
                QCOMPARE(started[g][j].type(), made.type());
                QCOMPARE(cv::countNonZero(started[g][j] != made), 0);
            }
    }

    // Templates of colour cameras written before they were kept in three
    // bytes are 32-bit BMPs: they read into the same colour bytes, whatever
    // their fourth byte holds.
    void oldColourTemplatesRead_data()
    {
        QTest::addColumn<int>("fourth");
        QTest::newRow("fourth byte 0, as frames carried it") << 0;
        QTest::newRow("fourth byte 255") << 255;
    }
    void oldColourTemplatesRead()
    {
        QFETCH(int, fourth);
        QDir().mkpath(folder->root + "/cammer11");
        QByteArray pixels;
        for (int i = 0; i < kW * kH; ++i)
            for (const int b : {i & 0xFF, (i >> 8) + 17, 200 - (i % 50), fourth})
                pixels += char(b);
        // A 32-bit BMP as it lies on the disk: bottom-up rows, no padding.
        QByteArray bmp("BM");
        auto put32 = [&bmp](quint32 v) {
            for (int b = 0; b < 4; ++b)
                bmp += char((v >> (8 * b)) & 0xFF);
        };
        auto put16 = [&bmp](quint16 v) { bmp += char(v & 0xFF); bmp += char(v >> 8); };
        put32(quint32(54 + pixels.size()));
        put32(0);
        put32(54);
        put32(40);
        put32(quint32(kW));
        put32(quint32(kH));
        put16(1);
        put16(32);
        put32(0); // no compression
        put32(quint32(pixels.size()));
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (int y = kH - 1; y >= 0; --y)
            bmp += pixels.mid(y * kW * 4, kW * 4);
        QFile f(folder->root + "/cammer11/template1.bmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bmp), qint64(bmp.size()));
        f.close();
        build(1, 1);
        CammerWidget* v = w->cammerWidget[0];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        QVERIFY(v->templateValid[0][1]);
        const uchar* slot = v->templateSlot(0, 1);
        QVERIFY(slot);
        int bad = 0;
        for (int i = 0; i < kW * kH; ++i)
            for (int b = 0; b < 3; ++b)
                bad += slot[3 * i + b] != uchar(pixels[4 * i + b]);
        QCOMPARE(bad, 0);
    }

    // A colour frame reaches the view, the judging and the result picture in
    // the form the camera handed it over, three bytes a pixel, not widened:
    // the view takes the camera's very buffer, judges it, and shows byte 0 as
    // blue.
    void colourFrameAsHandedOver()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        folder->addRegion(0, 1, 0, QRect(screen.width() / 8, screen.height() / 8, screen.width() * 3 / 4, screen.height() * 3 / 4));
        folder->editParams([](WizardPara& p) { p.isGrayNotHue = 1; });
        build(1, 1);
        CammerWidget* v = w->cammerWidget[0];
        QCOMPARE(v->frameBytes, 3 * kW * kH);
        FakeCameraState& cam = FakeCamera::state(0);
        QVERIFY(cam.colour);
        cam.trades = true;
        auto paint = [&](int x0, int y0, int side) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    uchar* p = cam.frame.data() + 3 * (y * kW + x);
                    const bool spot = x >= x0 && x < x0 + side && y >= y0 && y < y0 + side;
                    const uchar g = spot ? 250 : uchar(60 + ((x / 4 + y / 4) % 2) * 60);
                    p[0] = uchar(g / 2 + 100); // blue
                    p[1] = g;                  // green
                    p[2] = uchar(g / 3);       // red
                }
        };
        paint(0, 0, 0);
        const QByteArray sent(reinterpret_cast<const char*>(cam.frame.data()), int(cam.frame.size()));
        const uchar* handed = cam.frame.data();
        QVERIFY(v->UpdateImage());
        QCOMPARE(v->rawFrame.data(), handed);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->rawFrame.data()), v->frameBytes), sent);
        v->SaveReTrainImage(1);
        v->RebuildModels(1);
        w->RunAlgorithm(0, 1);
        QVERIFY(v->detectOK);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->inspectImage.data()), v->frameBytes), sent);

        const QImage picture = ResultImageComposer::frameImage(*v);
        const uchar* first = reinterpret_cast<const uchar*>(sent.constData());
        QCOMPARE(picture.pixel(0, 0), qRgb(first[2], first[1], first[0]));
        w->show();
        gSource = EditorSource::Live;
        const QImage shot = v->grab().toImage();
        QCOMPARE(shot.pixel(0, 0), qRgb(first[2], first[1], first[0]));

        const QRect r = v->savedStore->roiRect[1][0].imageRect;
        paint(r.center().x() - 6, r.center().y() - 6, 13);
        QVERIFY(v->UpdateImage());
        w->RunAlgorithm(0, 1);
        QVERIFY(!v->detectOK);
        QVERIFY(!v->regionOK[1][0]);
    }

    void ignorePointFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("8-bit of the camera's size") << "grey" << true;
        QTest::newRow("1-bit of the camera's size") << "mono" << false;
        QTest::newRow("4-bit of the camera's size") << "four" << false;
        QTest::newRow("wrong size") << "small" << false;
    }
    // Only an 8-bit picture of the camera's size becomes the mask; a
    // shallower one never reads beyond its own pixels.
    void ignorePointFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        QDir().mkpath(folder->root + "/cammer12");
        QImage mask = greyPicture(kW, kH, 0);
        const QString file = folder->root + "/cammer12/ignorepoint.bmp";
        if (kind == "grey")
            QVERIFY(mask.save(file));
        else if (kind == "mono")
            QVERIFY(mask.convertToFormat(QImage::Format_Mono).save(file));
        else if (kind == "four") {
            QImage four = mask.convertToFormat(QImage::Format_Indexed8, {qRgb(0, 0, 0), qRgb(255, 255, 255)});
            QVERIFY(four.save(file, "BMP"));
        } else
            QVERIFY(greyPicture(kW + 4, kH, 0).save(file));
        build();
        CammerWidget* v = w->cammerWidget[0];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        v->useStage(1);
        const uchar* ignore = v->ignoreSlot(1);
        if (accepted)
            QCOMPARE(int(ignore[5 * kW + 7]), 7 + 15);
        else if (kind != "four")
            QVERIFY2(!ignore, "nothing ignored, and no memory for it");
        // Stage 1 has no ignore file: nothing ignored, no memory.
        QVERIFY(!v->ignoreSlot(0));
        // Cleared, it is written as a black picture of the camera's size.
        v->releaseIgnoreSlot(1);
        v->SaveIgnorePoint(1);
        const QImage saved(file);
        QCOMPARE(saved.size(), QSize(kW, kH));
        QCOMPARE(saved.format(), QImage::Format_Indexed8);
        for (int y = 0; y < kH; ++y) {
            const uchar* row = saved.constScanLine(y);
            QCOMPARE(std::count(row, row + kW, 0), long(kW));
        }
    }

    // Camera 3, stage 0: the raw frame becomes template 0 in memory and in
    // "cammer31/template0.bmp"; the other templates, counts and flags stay.
    void templateCapture()
    {
        QDir().mkpath(folder->root + "/cammer31");
        QVERIFY(greyPicture(kW, kH, 40).save(folder->root + "/cammer31/template2.bmp"));
        build(3);
        CammerWidget* v = w->cammerWidget[2];
        // The start lets its stages go once their models are made: read them
        // as every path that looks at them does.
        v->useStage(0);
        const int count = v->templateCount[0];
        const std::vector<int> valid = v->templateValid[0];
        const QByteArray slot2(reinterpret_cast<const char*>(v->templateSlot(0, 2)), v->frameBytes);
        FakeCameraState& cam = FakeCamera::state(2);
        for (int i = 0; i < kW * kH; ++i)
            cam.frame[size_t(i)] = uchar(i * 7);
        QVERIFY(v->UpdateImage());
        v->SaveReTrainImage(0);
        const QByteArray raw(reinterpret_cast<const char*>(v->rawFrame.data()), v->frameBytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->templateSlot(0, 0)), v->frameBytes), raw);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->inspectImage.data()), v->frameBytes), raw);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->shownFrame()), v->frameBytes), raw);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(v->templateSlot(0, 2)), v->frameBytes), slot2);
        QCOMPARE(v->templateCount[0], count);
        QVERIFY(v->templateValid[0] == valid);
        const QImage file(folder->root + "/cammer31/template0.bmp");
        QCOMPARE(file.format(), QImage::Format_Indexed8);
        QCOMPARE(file.size(), QSize(kW, kH));
        for (int y = 0; y < kH; ++y)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(file.constScanLine(y)), kW), raw.mid(y * kW, kW));
        QCOMPARE(QImage(folder->root + "/cammer31/template2.bmp"), greyPicture(kW, kH, 40).convertToFormat(QImage::Format_Indexed8));
        QVERIFY(!QFile::exists(folder->root + "/cammer32/template0.bmp"));
    }

    // The exposure comes from the working copy while the parameter screen is
    // shown, else from the live record.
    void settingsCopy()
    {
        build();
        gpWPara->exposeTime[0] = 11;
        *gpWParaBak = *gpWPara;
        gpWParaBak->exposeTime[0] = 22;
        CammerWidget* v = w->cammerWidget[0];
        v->SetExposeTime();
        QCOMPARE(FakeCamera::state(0).exposure, 11);
        w->show();
        w->wizardParaWidget->show();
        QVERIFY(w->paramScreenVisible());
        v->SetExposeTime();
        QCOMPARE(FakeCamera::state(0).exposure, 22);
        w->wizardParaWidget->hide();
        v->SetExposeTime();
        QCOMPARE(FakeCamera::state(0).exposure, 11);
    }

    // External trigger: the raw frame is renewed, the picture shown is not.
    void externalTrigger()
    {
        build();
        CammerWidget* v = w->cammerWidget[0];
        FakeCameraState& cam = FakeCamera::state(0);
        std::fill(cam.frame.begin(), cam.frame.end(), 50);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->shownFrame()[100]), 50);
        gpWPara->isExtTrigger = 1;
        std::fill(cam.frame.begin(), cam.frame.end(), 90);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->rawFrame[100]), 90);
        QCOMPARE(int(v->shownFrame()[100]), 50);
        // Back to free run: the next frame is shown.
        gpWPara->isExtTrigger = 0;
        std::fill(cam.frame.begin(), cam.frame.end(), 120);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->shownFrame()[100]), 120);
    }

    // The live picture is the raw frame itself: no copy, and no memory held
    // for another picture. A template shown in its place is a copy that
    // stays while frames come in, until the view shows live frames again.
    // A view that is hidden still takes every frame for the cycle.
    // The same whether the camera copies its frames into the view or trades
    // buffers with it (the camera then writes its next frame into the buffer
    // the view showed before).
    void shownPicture_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("trades");
        QTest::newRow("shown") << false << false;
        QTest::newRow("hidden") << true << false;
        QTest::newRow("shown, camera trades buffers") << false << true;
        QTest::newRow("hidden, camera trades buffers") << true << true;
    }
    void shownPicture()
    {
        QFETCH(bool, hidden);
        QFETCH(bool, trades);
        build(2);
        w->show();
        CammerWidget* v = w->cammerWidget[1];
        v->setVisible(!hidden);
        QCOMPARE(v->isVisible(), !hidden);
        FakeCameraState& cam = FakeCamera::state(1);
        cam.trades = trades;
        cam.frame.resize(size_t(v->frameBytes));
        QVERIFY(v->shownFrame());
        QCOMPARE(int(v->shownFrame()[100]), 0); // black before the first frame

        std::fill(cam.frame.begin(), cam.frame.end(), 50);
        const quint64 before = v->frameSerial;
        QVERIFY(v->UpdateImage());
        QVERIFY(v->frameSerial > before);
        QCOMPARE(int(v->rawFrame[100]), 50);
        QCOMPARE(v->shownFrame(), v->rawFrame.data());
        QCOMPARE(v->shownSerial, v->frameSerial);
        QVERIFY(v->displayFrame.empty());

        // The editor shows template 0 of stage 0 in place of the live frame.
        gSource = EditorSource::Template;
        uchar* t = v->takeTemplateSlot(0, 0);
        std::fill(t, t + v->frameBytes, uchar(7));
        v->showPicture(t);
        QCOMPARE(v->shownSerial, CammerWidget::kOtherPicture);
        std::fill(cam.frame.begin(), cam.frame.end(), 60);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->rawFrame[100]), 60);
        QCOMPARE(int(v->shownFrame()[100]), 7);
        QCOMPARE(v->displayFrame.size(), size_t(v->frameBytes));

        // Live again: the newest frame, and the copy's memory given back.
        gSource = EditorSource::Live;
        std::fill(cam.frame.begin(), cam.frame.end(), 70);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->shownFrame()[100]), 70);
        QVERIFY(v->displayFrame.empty());

        // The live picture stops following the camera without a picture put
        // in its place: the frame shown then stays, the next one is judged.
        gSource = EditorSource::Template;
        std::fill(cam.frame.begin(), cam.frame.end(), 80);
        QVERIFY(v->UpdateImage());
        QCOMPARE(int(v->rawFrame[100]), 80);
        QCOMPARE(int(v->shownFrame()[100]), 70);
        // The camera's next frame lands in whatever buffer it holds now; the
        // picture shown does not change under the operator.
        std::fill(cam.frame.begin(), cam.frame.end(), 90);
        QCOMPARE(int(v->shownFrame()[100]), 70);
        QCOMPARE(int(v->rawFrame[100]), 80);
        gSource = EditorSource::Live;
    }

    // A view takes a frame as soon as its camera tells of one from the
    // camera's thread, without waiting for the cycle's pass.
    void frameOnNotice()
    {
        build();
        CammerWidget* v = w->cammerWidget[0];
        w->runTimer->stop();
        FakeCameraState& cam = FakeCamera::state(0);
        std::fill(cam.frame.begin(), cam.frame.end(), uchar(33));
        cam.newFrame = true;
        const quint64 before = v->frameSerial;
        std::thread([camera = v->camera] { emit camera->frameArrived(); }).join();
        QTRY_VERIFY(v->frameSerial > before);
        QCOMPARE(int(v->rawFrame[100]), 33);
        QVERIFY(!w->runTimer->isActive());
    }

    // The views open one after another and take their frame buffers where
    // they prepare their judging, each on a thread of its own: once the
    // window is built, every view, the last opened too, holds buffers of its
    // camera's frame, takes a frame and judges it.
    void everyViewHoldsItsBuffers_data()
    {
        QTest::addColumn<int>("colour");
        QTest::newRow("grey") << 0;
        QTest::newRow("colour") << 1;
    }
    void everyViewHoldsItsBuffers()
    {
        QFETCH(int, colour);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int cameras = 3;
        for (int c = 0; c < cameras; ++c)
            folder->addRegion(c, 1, 0, QRect(screen.width() / 8, screen.height() / 8, screen.width() * 3 / 4,
                                             screen.height() * 3 / 4));
        build(cameras, colour);
        const int bytes = kW * kH * (colour ? 3 : 1);
        for (int c = 0; c < cameras; ++c) {
            CammerWidget* v = w->cammerWidget[c];
            QVERIFY(v->frameBuffersAllocated());
            QCOMPARE(v->frameBytes, bytes);
            QCOMPARE(int(v->rawFrame.size()), bytes);
            QCOMPARE(int(v->inspectImage.size()), bytes);
            QCOMPARE(int(v->alignedImage.size()), colour ? 0 : bytes);
            QCOMPARE(int(v->convertBuffer.size()), colour ? kW * kH : 0);
            FakeCameraState& cam = FakeCamera::state(c);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int b = 0; b < (colour ? 3 : 1); ++b)
                        cam.frame[size_t((y * kW + x) * (colour ? 3 : 1) + b)] = uchar(60 + ((x / 4 + y / 4) % 2) * 60);
            cam.newFrame = true;
            QVERIFY(v->UpdateImage());
            v->SaveReTrainImage(1);
            v->RebuildModels(1);
            w->RunAlgorithm(c, 1);
            QVERIFY(v->detectOK);
            QVERIFY(v->regionOK[1][0]);
        }
    }

    // A stall while connected raises nothing; a disconnect raises the clamp
    // hold once; a restart brings the camera back.
    void cameraWatch()
    {
        build();
        w->StartDetect();
        CammerWidget* v = w->cammerWidget[0];
        FakeCameraState& cam = FakeCamera::state(0);
        cam.frames = 0;
        v->TimerFPS();
        QVERIFY(v->isAlive);
        QCOMPARE(outputs() & 1, 0);
        cam.connected = false;
        v->TimerFPS();
        QVERIFY(!v->isAlive);
        QCOMPARE(outputs() & 1, 1);
        QCOMPARE(gpWarnBox->text(), gaLanStr[39 * 4 + gLan]);
        v->TimerFPS();
        QCOMPARE(cam.losses, 1);
        cam.connected = true;
        v->TimerFPS();
        QVERIFY(v->isAlive);
    }

    // The real engine on the view's own frames: the template passes, the
    // template with a pasted blob fails in that region.
    void engineVerdict()
    {
        // Most of the picture, in full-screen coordinates.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        folder->addRegion(0, 1, 0, QRect(screen.width() / 8, screen.height() / 8, screen.width() * 3 / 4, screen.height() * 3 / 4));
        build();
        CammerWidget* v = w->cammerWidget[0];
        const QRect r = v->savedStore->roiRect[1][0].imageRect;
        QVERIFY(!r.isEmpty());
        FakeCameraState& cam = FakeCamera::state(0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                cam.frame[size_t(y * kW + x)] = uchar(60 + ((x / 4 + y / 4) % 2) * 60);
        QVERIFY(v->UpdateImage());
        v->SaveReTrainImage(1);
        v->RebuildModels(1);
        w->RunAlgorithm(0, 1);
        QVERIFY(v->detectOK);
        const QPoint c = r.center();
        for (int y = c.y() - 6; y <= c.y() + 6; ++y)
            for (int x = c.x() - 6; x <= c.x() + 6; ++x)
                cam.frame[size_t(y * kW + x)] = 255;
        QVERIFY(v->UpdateImage());
        w->RunAlgorithm(0, 1);
        QVERIFY(!v->detectOK);
        QVERIFY(!v->regionOK[1][0]);
    }

    // At an NG alarm a view marks the defect's pixels in red in the on phase
    // of the blink, on a tile smaller than the frame too: a defect of a
    // single image pixel still colours the view pixel it falls on.
    void alarmMarks_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::newRow("frame smaller than its tile") << QSize(kW, kH);
        QTest::newRow("frame larger than its tile") << QSize(1280, 1024);
    }
    void alarmMarks()
    {
        QFETCH(QSize, frame);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        folder->addRegion(0, 1, 0, QRect(screen.width() / 8, screen.height() / 8, screen.width() * 3 / 4, screen.height() * 3 / 4));
        openWindow(2, frame.width(), frame.height());
        w->show();
        CammerWidget* v = w->cammerWidget[0];
        QVERIFY(v->width() < screen.width());
        const QRect r = v->savedStore->roiRect[1][0].imageRect;
        QVERIFY(!r.isEmpty());
        const QPoint defect = r.center() + QPoint(1, 1);
        v->blobImage[size_t(defect.y() * frame.width() + defect.x())] = 255;
        v->regionOK[1][0] = false;
        w->curStage = 1;
        w->screenState = ScreenState::Alarm;
        gSource = EditorSource::Live;
        const QPoint at(int(defect.x() * double(v->width()) / frame.width()),
                        int(defect.y() * double(v->height()) / frame.height()));
        auto redAround = [&] {
            const QImage shot = v->grab().toImage();
            int red = 0;
            for (int y = at.y() - 2; y <= at.y() + 2; ++y)
                for (int x = at.x() - 2; x <= at.x() + 2; ++x)
                    red += shot.pixel(x, y) == qRgb(255, 0, 0);
            return red;
        };
        v->blinkPhase = 1;
        QVERIFY(redAround() > 0);
        v->blinkPhase = 0;
        QCOMPARE(redAround(), 0);
        v->regionOK[1][0] = true;
        v->blinkPhase = 1;
        QCOMPARE(redAround(), 0);
        w->screenState = ScreenState::Live;
    }

    // A view keeps its scaled picture and its regions' drawing from one
    // repaint to the next; whatever changes shows at the next repaint: a
    // new frame, a verdict, a moved region.
    void repaintsWhatChanged()
    {
        CammerWidget* v = showOneRegion(2);
        FakeCameraState& cam = FakeCamera::state(0);
        auto frameOf = [&](uchar grey) {
            std::fill(cam.frame.begin(), cam.frame.end(), grey);
            QVERIFY(v->UpdateImage());
        };
        ClustomRect& region = v->savedStore->roiRect[1][0];
        // The colour drawn most around the middle of the region's left edge.
        auto edgeHas = [&](QRgb colour, int shift) {
            const QImage shot = v->grab().toImage();
            const QPoint at(qRound((region.rect.left() + shift) * v->winSW), qRound(region.rect.center().y() * v->winSH));
            for (int y = at.y() - 3; y <= at.y() + 3; ++y)
                for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                    if (shot.pixel(x, y) == colour)
                        return true;
            return false;
        };
        auto middle = [&] {
            return v->grab().toImage().pixel(v->width() / 2, v->height() / 2);
        };

        frameOf(40);
        QCOMPARE(middle(), qRgb(40, 40, 40));
        QVERIFY(edgeHas(qRgb(0, 255, 0), 0));
        frameOf(90);
        QCOMPARE(middle(), qRgb(90, 90, 90));
        QVERIFY(edgeHas(qRgb(0, 255, 0), 0));

        v->detectOK = false;
        v->regionOK[1][0] = false;
        QVERIFY(edgeHas(qRgb(255, 0, 0), 0));
        QVERIFY(!edgeHas(qRgb(0, 255, 0), 0));

        region.rect.translate(60, 0);
        QVERIFY(edgeHas(qRgb(255, 0, 0), 0));
        QVERIFY(!edgeHas(qRgb(255, 0, 0), -60));
        QCOMPARE(middle(), qRgb(90, 90, 90));
        w->screenState = ScreenState::Live;
    }

    // A still mould gives the same frame again and again: the view is not
    // repainted for it while nothing else of it changed, and is for a new
    // picture, a new state line, a region's new value or the alarm's blink.
    void repaintsOnlyForAChange_data()
    {
        QTest::addColumn<int>("grey");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("repainted");
        QTest::newRow("the same frame") << 40 << QString() << false;
        QTest::newRow("another frame") << 41 << QString() << true;
        QTest::newRow("the same frame, another stage phase") << 40 << "phase" << true;
        QTest::newRow("the same frame, a region's new value") << 40 << "value" << true;
        QTest::newRow("the same frame, the alarm blinks") << 40 << "blink" << true;
        QTest::newRow("the same frame but one pixel") << 40 << "pixel" << true;
    }
    void repaintsOnlyForAChange()
    {
        QFETCH(int, grey);
        QFETCH(QString, change);
        QFETCH(bool, repainted);
        CammerWidget* v = showOneRegion(1);
        w->stagePhase = 0;
        v->regionValue[1][0] = 111;
        // The region of each paint event the view gets.
        PaintRecorder paints;
        v->installEventFilter(&paints);
        FakeCameraState& cam = FakeCamera::state(0);
        std::fill(cam.frame.begin(), cam.frame.end(), uchar(40));
        QVERIFY(v->UpdateImage());
        QTRY_VERIFY(paints.covered(v->rect()));

        if (change == "phase")
            w->stagePhase = 2;
        else if (change == "value")
            v->regionValue[1][0] = 98765;
        else if (change == "blink") {
            w->screenState = ScreenState::Alarm;
            v->detectOK = false;
            v->regionOK[1][0] = false;
            v->blinkPhase = 1;
        }
        std::fill(cam.frame.begin(), cam.frame.end(), uchar(grey));
        // One pixel near the bottom's middle, clear of the region and the
        // status lines.
        const QPoint spot(kW / 2, kH - 2);
        if (change == "pixel")
            cam.frame[size_t(spot.y() * kW + spot.x())] = uchar(grey + 1);
        paints.regions.clear();
        QVERIFY(v->UpdateImage());
        // A repaint of one corner pixel asked for after the frame: it comes
        // alone, or merged with the whole view's repaint the frame asked for.
        const QRect corner(0, 0, 1, 1);
        v->update(corner);
        QTRY_VERIFY(paints.covered(corner));
        QCOMPARE(paints.covered(v->rect()), repainted);
        // What the view shows is the newest frame, whether it was repainted
        // for it or not.
        const QImage shot = v->grab().toImage();
        const QPoint shown(int((spot.x() + 0.5) * v->width() / kW), int((spot.y() + 0.5) * v->height() / kH));
        const int value = change == "pixel" ? grey + 1 : grey;
        QCOMPARE(shot.pixel(shown), qRgb(value, value, value));
        QCOMPARE(shot.pixel(v->width() / 2, v->height() - 5), qRgb(grey, grey, grey));
        w->screenState = ScreenState::Live;
    }

    // The status lines keep their drawing from one frame to the next; a new
    // state shows at the next repaint, over whatever frame is shown, and a
    // region's new value redraws its label.
    void statusAndLabelsFollowTheirText()
    {
        CammerWidget* v = showOneRegion(1);
        w->stagePhase = 0;
        v->regionValue[1][0] = 111;
        FakeCameraState& cam = FakeCamera::state(0);
        auto frameOf = [&](uchar grey) {
            std::fill(cam.frame.begin(), cam.frame.end(), grey);
            // A frame not taken leaves no picture to compare.
            return v->UpdateImage() ? v->grab().toImage() : QImage();
        };
        // The title line at the top left, and the label above the region.
        const QRect title(0, 0, qFloor(520 * v->winSW), qCeil(50 * v->winSH));
        const ClustomRect& region = v->savedStore->roiRect[1][0];
        const QRect label(qFloor(region.rect.left() * v->winSW), qFloor((region.rect.top() - 26) * v->winSH),
                          qCeil(400 * v->winSW), qCeil(25 * v->winSH));
        auto textIn = [](const QImage& shot, const QRect& box, uchar grey) {
            int drawn = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    drawn += shot.pixel(x, y) != qRgb(grey, grey, grey);
            return drawn;
        };
        const QImage first = frameOf(40);
        QVERIFY(!first.isNull());
        QVERIFY(textIn(first, title, 40) > 0);
        QVERIFY(textIn(first, label, 40) > 0);
        QCOMPARE(frameOf(40), first);

        w->stagePhase = 2;
        const QImage phased = frameOf(40);
        QVERIFY(phased.copy(title) != first.copy(title));
        QCOMPARE(phased.copy(label), first.copy(label));
        v->regionValue[1][0] = 98765;
        const QImage valued = frameOf(40);
        QVERIFY(valued.copy(label) != phased.copy(label));
        QCOMPARE(valued.copy(title), phased.copy(title));

        // Over another frame the same lines, on the new picture: the glyphs'
        // solid green where it was.
        auto solid = [](const QImage& shot, const QRect& box) {
            QVector<QPoint> at;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (shot.pixel(x, y) == qRgb(0, 255, 0))
                        at << QPoint(x, y);
            return at;
        };
        const QImage brighter = frameOf(90);
        QCOMPARE(brighter.pixel(v->width() / 2, v->height() - 5), qRgb(90, 90, 90));
        QVERIFY(!solid(valued, title).isEmpty());
        QCOMPARE(solid(brighter, title), solid(valued, title));
        QCOMPARE(solid(brighter, label), solid(valued, label));
        w->stagePhase = 0;
        w->screenState = ScreenState::Live;
    }

    // While a worker judges the view's frame it writes the stage's results;
    // the view paints them as they were when the judging began, in its
    // outline colours and its OK/NG word, until the judging ends.
    void paintsNoResultUnderJudging()
    {
        CammerWidget* v = showOneRegion(2);
        v->regionValue[1][0] = 0;
        FakeCameraState& cam = FakeCamera::state(0);
        std::fill(cam.frame.begin(), cam.frame.end(), uchar(60));
        QVERIFY(v->UpdateImage());
        const QImage before = v->grab().toImage();

        v->holdFrame(1);
        // What a worker writes meanwhile.
        v->detectOK = false;
        v->regionOK[1][0] = false;
        v->regionValue[1][0] = 4321;
        v->update();
        QCOMPARE(v->grab().toImage(), before);
        // A resize while judging (a view enlarged by a touch) draws afresh,
        // still from what was shown.
        v->resize(v->width() - 40, v->height() - 40);
        const QImage resized = v->grab().toImage();
        const QPoint edge(qRound(v->savedStore->roiRect[1][0].rect.left() * v->winSW),
                          qRound(v->savedStore->roiRect[1][0].rect.center().y() * v->winSH));
        bool green = false, red = false;
        for (int y = edge.y() - 3; y <= edge.y() + 3; ++y)
            for (int x = edge.x() - 3; x <= edge.x() + 3; ++x) {
                green = green || resized.pixel(x, y) == qRgb(0, 255, 0);
                red = red || resized.pixel(x, y) == qRgb(255, 0, 0);
            }
        QVERIFY(green && !red);

        v->releaseFrame();
        v->update();
        QVERIFY(v->grab().toImage() != resized);
        QVERIFY(!v->shownOK());
        w->screenState = ScreenState::Live;
    }

    // The view on the thermal camera stand-in answers the engine's readings:
    // temperature regions are judged on the camera's measurement (a field of
    // 36.9 degrees reads 3600 hundredths), the readings reach the temperature
    // history, and a region the camera does not measure is a region error,
    // never a reading of 0 degrees.
    void thermalRegions()
    {
        struct Case {
            int low, high, compensation; // compensation: byte 1 of the third parameter
            int value;                   // hundredths of a degree
            bool ok;
        };
        const QList<Case> cases{
            {20, 65, 0, 3600, true},    // within the limits
            {40, 65, 0, 3600, false},   // below the low limit
            {10, 30, 0, 3600, false},   // above the high limit
            {10, 30, 250, 3000, true},  // compensated by -6 degrees into the limits
        };
        qputenv("MOULDPANEL_HKSIM_LOCALIP", "10.0.1.9");
        qputenv("MOULDPANEL_HKSIM_CAMERAS", "192.168.1.64,field=36.9");
        HkSim_Configure();
        FakeCamera::install(0);
        // Rectangles in the middle of the picture, in full-screen coordinates;
        // the last region is a circle, which the camera gets no rule for.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect display(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2);
        const int unmeasured = cases.size();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "thermal");
            db.setDatabaseName(folder->root + "/PARAM.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QString("INSERT INTO cammer0 VALUES('detect1','%1 0 0 0 0 0 0 0 0')").arg(unmeasured + 1)));
            for (int j = 0; j <= unmeasured; ++j) {
                const Case c = j < unmeasured ? cases[j] : Case{20, 65, 0, 0, false};
                const int shape = j < unmeasured ? kShapeRect : kShapeCircle;
                QVERIFY(q.exec(QString("INSERT INTO cammer0 VALUES('ROI1-%1','%2 %3 %4 9 %5 0 0 %6 %7 %8 %9 ')")
                                   .arg(j)
                                   .arg(95 | (c.compensation << 8))
                                   .arg(c.low)
                                   .arg(c.high | (20 << 8))
                                   .arg(shape)
                                   .arg(display.left())
                                   .arg(display.top())
                                   .arg(display.right())
                                   .arg(display.bottom())));
            }
        }
        QSqlDatabase::removeDatabase("thermal");
        w = buildWindow();
        QCOMPARE(numCamera, 1);
        CammerWidget* v = w->cammerWidget[0];
        QCOMPARE(v->typeId, QString("HKHotCamera_IID"));
        QCOMPARE(v->savedStore->roiNum[1], unmeasured + 1);
        v->RebuildModels(1);

        QList<QPointF> history;
        engineSinks().temperaturePoint = [&](int, const QString&, QPointF point) { history << point; };
        // The engine on the view (the thermal picture itself plays no part).
        QTest::ignoreMessage(QtWarningMsg, QString("REG RUN ERROR = 0, 1, %1").arg(kErrNoReading).toUtf8().constData());
        v->Inspect(1);
        TemperatureChartData::connectEngine();
        for (int j = 0; j < unmeasured; ++j) {
            QCOMPARE(v->regionValue[1][j], cases[j].value);
            QCOMPARE(v->regionOK[1][j], cases[j].ok);
        }
        QCOMPARE(history.size(), unmeasured);
        for (int j = 0; j < unmeasured; ++j)
            QCOMPARE(history[j].y(), cases[j].value / 100.0);
        QVERIFY(!v->detectOK);
        int reading = 0;
        QVERIFY(!v->HotCameraReadTemperature(1, unmeasured, &reading));

        // With the history connected as the panel connects it, the same
        // readings of the real view reach the live series, the chart window's
        // series of each region and "TemperatureData.db", a row per inspection
        // (the main window connected the rows before the first one).
        QTest::ignoreMessage(QtWarningMsg, QString("REG RUN ERROR = 0, 1, %1").arg(kErrNoReading).toUtf8().constData());
        v->Inspect(1);
        QVERIFY(TemperatureChartWidget::instance);
        TemperatureChartWidget::instance->show();
        Chart* chart = TemperatureChartWidget::instance->chart(0);
        QVERIFY(chart);
        for (int j = 0; j < unmeasured; ++j) {
            const QString key = QString("D1_T%1").arg(j);
            const QVector<QPointF> live = TemperatureChartData::get()->series(0, key);
            QCOMPARE(live.size(), 1);
            QCOMPARE(live[0].y(), cases[j].value / 100.0);
            chart->changeSeries(key); // as choosing the stage and region on the chart window does
            QCOMPARE(chart->seriesMap.value(key)->pointsVector(), live);
        }
        QVERIFY(TemperatureChartData::get()->series(0, QString("D1_T%1").arg(unmeasured)).isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "history");
            db.setDatabaseName(folder->root + "/TemperatureData.db");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("select D1T0, D1T1, D1T2, D1T3, D1T4 from camera1"));
            for (int row = 0; row < 2; ++row) {
                QVERIFY(q.next());
                for (int j = 0; j < unmeasured; ++j)
                    QCOMPARE(q.value(j).toDouble(), cases[j].value / 100.0);
                QVERIFY(q.value(unmeasured).isNull());
            }
            QVERIFY(!q.next());
        }
        QSqlDatabase::removeDatabase("history");
        delete TemperatureChartWidget::instance;
        TemperatureChartWidget::instance = nullptr;
        delete TemperatureChartData::instance;
        TemperatureChartData::instance = nullptr;
        engineSinks() = EngineSinks();
    }
};

QTEST_MAIN(TstCammerWidget)
#include "tst_cammerwidget.moc"
