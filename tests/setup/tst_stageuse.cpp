// A stage that is not judged holds none of its templates and ignore points
// until something uses it; every path that reads or changes them reads the
// stage's files first. Above all, no path may take an unread stage for an
// empty one: a free slot picked on empty flags would overwrite a template
// file, an ignore image written from empty memory would wipe the points.
#include "modalscript.h"
#include "paramscreenfixture.h"
#include "cammerrecongnize.h"
#include "checkbox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "modalanswers.h"
#include "panelstyle.h"
#include "templateplaceholder.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>
#include <cstring>

using namespace panel;

namespace {

constexpr int kW = 64; // the stand-in camera's picture
constexpr int kH = 48;

QImage greyPicture(int value, bool checker = false)
{
    QImage image(kW, kH, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            image.scanLine(y)[x] = uchar(checker ? 60 + ((x / 4 + y / 4) % 2) * 60 : value + x % 3);
    return image;
}

// Ignore points: a column at x = 5 (left half) and one at x = 50 (right half).
QImage ignorePoints()
{
    QImage image = greyPicture(0);
    image.fill(0);
    for (int y = 0; y < kH; ++y) {
        image.scanLine(y)[5] = 255;
        image.scanLine(y)[50] = 255;
    }
    return image;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstStageUse : public QObject, public ParamScreenFixture {
    Q_OBJECT

    int unused = 0;      // the stage no one judges
    CammerWidget* v = nullptr;
    QMap<QString, QByteArray> before; // file name -> bytes, of the unused stage

    QString dirOf(int stage) const { return folder->root + QStringLiteral("/cammer1%1").arg(stage + 1); }
    QString fileOf(const QString& name) const { return dirOf(unused) + "/" + name; }

    // Machine mode 0 without product detection leaves stage 0 unjudged; the
    // turntable on its first mould leaves stages 2 and 3. The unused stage
    // has three templates and ignore points on disk, and one region over the
    // left half of the picture.
    void build(int mode)
    {
        unused = mode == 0 ? 0 : 3;
        const int stage = unused;
        start(
            1,
            [mode](WizardPara& p) {
                p.tempNum = 5;
                p.machineMode = p.newMachineMode = mode;
                p.subMode = SubMode::FirstMould;
                p.isProductDetect = mode == 0 ? 0 : 1;
                p.isSamePara = 0;
            },
            [stage](Folder& f) {
                const QString dir = f.root + QStringLiteral("/cammer1%1").arg(stage + 1);
                QDir().mkpath(dir);
                for (int k = 0; k < 3; ++k)
                    QVERIFY(greyPicture(50 + 10 * k).save(dir + QStringLiteral("/template%1.bmp").arg(k)));
                QVERIFY(ignorePoints().save(dir + "/ignorepoint.bmp"));
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                f.addRegion(0, stage, 0, QRect(0, 0, screen.width() / 2 - 8, screen.height() - 1));
            });
        v = w->cammerWidget[0];
        QCOMPARE(gpWPara->isDetectUsed[unused], 0);
        before.clear();
        for (const QString& name : QDir(dirOf(unused)).entryList(QDir::Files))
            before[name] = bytesOf(fileOf(name));
        QCOMPARE(before.size(), 4);
    }
    // Stage `stage` holds its three files' templates and the ignore points.
    void verifyRead(int stage)
    {
        QVERIFY(v->stageLoaded(stage));
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(v->templateValid[stage][size_t(k)], 1);
            const uchar* t = v->templateSlot(stage, k);
            QVERIFY(t);
            QCOMPARE(int(t[0]), 50 + 10 * k);
        }
        const uchar* ignore = v->ignoreSlot(stage);
        QVERIFY(ignore);
        QCOMPARE(int(ignore[7 * kW + 50]), 255);
        QCOMPARE(int(ignore[7 * kW + 6]), 0);
    }

private slots:
    void initTestCase()
    {
        initProcess();
        qunsetenv("MOULDPANEL_ON_PANEL");
    }
    void init() { gLan = 1; }
    void cleanup()
    {
        stop();
        v = nullptr;
    }

    void pathsReadTheStageFirst_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        // The files each path may change; every other file of the stage
        // stays byte for byte.
        QTest::addColumn<QStringList>("changed");
        QTest::addColumn<int>("count"); // templates of the stage afterwards
        for (int mode : {0, 1}) {
            const QByteArray m = mode == 0 ? "standard, stage 1: " : "turntable, stage 4: ";
            QTest::newRow(m + "nothing") << mode << "nothing" << QStringList() << 0;
            QTest::newRow(m + "Add As Temp") << mode << "add" << QStringList{"template3.bmp"} << 4;
            QTest::newRow(m + "Delete Temp") << mode << "delete" << QStringList{"template2.bmp"} << 2;
            QTest::newRow(m + "training") << mode << "train" << QStringList() << 3;
            QTest::newRow(m + "region test") << mode << "test" << QStringList() << 3;
            QTest::newRow(m + "resample") << mode << "resample" << QStringList{"template0.bmp"} << 3;
            QTest::newRow(m + "ignore points saved") << mode << "saveIgnore" << QStringList{"ignorepoint.bmp"} << 3;
            QTest::newRow(m + "region deleted") << mode << "deleteRegion" << QStringList{"ignorepoint.bmp"} << 3;
        }
        // The automatic regions compare the templates of stages 1 and 2.
        QTest::newRow("standard, stage 1: automatic regions") << 0 << "autoRegion" << QStringList() << 3;
        QTest::newRow("turntable, stage 4: editor switches to it") << 1 << "switch" << QStringList() << 3;
        QTest::newRow("standard, stage 1: product detection turned on") << 0 << "commit" << QStringList() << 3;
    }
    void pathsReadTheStageFirst()
    {
        QFETCH(int, mode);
        QFETCH(QString, path);
        QFETCH(QStringList, changed);
        QFETCH(int, count);
        build(mode);
        // Nothing of the stage is held: no flags, no slots, no points.
        QVERIFY(!v->stageLoaded(unused));
        QCOMPARE(v->templateCount[unused], 0);
        for (int k = 0; k < v->templateSlotCount(); ++k)
            QVERIFY(!v->templateSlot(unused, k));
        QVERIFY(!v->ignoreSlot(unused));
        // The judged stages were read for their models, and let go once
        // those were made: no stage holds its pictures until it is used.
        for (int stage = 0; stage < gDNum; ++stage) {
            QVERIFY(!v->stageLoaded(stage));
            QCOMPARE(v->templateCount[stage], 0);
            QVERIFY(!v->ignoreSlot(stage));
        }

        DrawROIWidget* e = w->drawROIWidget;
        if (path == "add") {
            w->screenState = ScreenState::Resample;
            e->Reset(false);
            QVERIFY(editorReady(e));
            e->setSource(EditorSource::RecentNg);
            w->editDetect = unused; // straight to the stage, no switch
            v->ngHistory[unused][0].assign(size_t(v->frameBytes), 200);
            v->ngHistoryCount[unused] = 1;
            v->ngHistoryIndex = 0;
            ModalScript yes({true});
            e->SlotAddTemp();
            QCOMPARE(yes.asked, QStringList{PanelStyle::message(Msg::BeSureToAddToTheTemplate)});
            QCOMPARE(v->templateValid[unused][3], 1);
            QCOMPARE(qGray(QImage(fileOf("template3.bmp")).pixel(0, 0)), 200);
        } else if (path == "delete") {
            w->screenState = ScreenState::Resample;
            e->Reset(false);
            QVERIFY(editorReady(e));
            w->editDetect = unused;
            v->templateShown = 2;
            ModalScript yes({true});
            e->SlotTempDeleteCur();
            QCOMPARE(yes.asked, QStringList{PanelStyle::message(Msg::BeSureToDeleteTheCurrentTemplate)});
            QVERIFY(!QFile::exists(fileOf("template2.bmp")));
            QCOMPARE(v->templateValid[unused][2], 0);
            QCOMPARE(v->templateValid[unused][1], 1);
        } else if (path == "train") {
            v->recong->VarTrain(unused);
        } else if (path == "test") {
            v->recong->RunTest(unused, 0);
        } else if (path == "resample") {
            QVERIFY(v->UpdateImage());
            v->SaveReTrainImage(unused);
            QCOMPARE(QImage(fileOf("template0.bmp")).pixelIndex(0, 0), int(v->rawFrame[0]));
        } else if (path == "saveIgnore") {
            v->SaveIgnorePoint(unused);
            QCOMPARE(QImage(fileOf("ignorepoint.bmp")).convertToFormat(QImage::Format_Grayscale8),
                     ignorePoints().convertToFormat(QImage::Format_Grayscale8));
        } else if (path == "deleteRegion") {
            w->screenState = ScreenState::Resample;
            e->Reset(false);
            QVERIFY(editorReady(e));
            w->editDetect = unused;
            QCOMPARE(v->editStore->roiNum[unused], 1);
            v->DeleteROI(0);
            // The points under the region go, the others stay.
            const QImage saved = QImage(fileOf("ignorepoint.bmp")).convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(qGray(saved.pixel(5, 7)), 0);
            QCOMPARE(qGray(saved.pixel(50, 7)), 255);
        } else if (path == "autoRegion") {
            w->showCamera = 0;
            w->AutogenerationRegion(unused);
        } else if (path == "switch") {
            w->screenState = ScreenState::Resample;
            e->Reset(false);
            QVERIFY(editorReady(e));
            e->SlotChangeDetect(unused);
            QVERIFY(editorReady(e));
            QCOMPARE(w->editDetect, unused);
        } else if (path == "commit") {
            open();
            s->CBoxProductDetect->setValue(1);
            answerModals({true, true, true});
            QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
            QVERIFY(!s->isVisible()); // committed
            QCOMPARE(gpWPara->isDetectUsed[unused], 1);
        }

        if (path == "nothing") {
            QVERIFY(!v->stageLoaded(unused));
        } else {
            QVERIFY(v->stageLoaded(unused));
            QCOMPARE(v->templateCount[unused], count);
            if (path == "train" || path == "test" || path == "autoRegion" || path == "switch" || path == "commit"
                || path == "saveIgnore")
                verifyRead(unused);
        }
        // Every file the path had no business with is as it was.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (changed.contains(it.key()))
                continue;
            QVERIFY2(bytesOf(fileOf(it.key())) == it.value(), qPrintable(it.key() + " changed"));
        }
        // A slot never filled has no file either.
        if (!changed.contains("template3.bmp"))
            QVERIFY(!QFile::exists(fileOf("template3.bmp")));
    }

    // "Del All" and the clearing of the ignore points need not read a stage:
    // its files go (or turn black), and the stage read later holds what a
    // start on that folder gives.
    void clearsLeaveTheStageUnread_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("Del All") << "deleteAll";
        QTest::newRow("ignore points cleared") << "clearIgnore";
    }
    void clearsLeaveTheStageUnread()
    {
        QFETCH(QString, path);
        build(0);
        if (path == "deleteAll") {
            w->drawROIWidget->SlotTempDeleteAll();
            QCOMPARE(QDir(dirOf(unused)).entryList({"template*"}, QDir::Files), QStringList());
            QCOMPARE(bytesOf(fileOf("ignorepoint.bmp")), before.value("ignorepoint.bmp"));
        } else {
            v->ClearIgnorePoint(unused);
            const QImage black = QImage(fileOf("ignorepoint.bmp")).convertToFormat(QImage::Format_Grayscale8);
            QCOMPARE(black.size(), QSize(kW, kH));
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    QCOMPARE(qGray(black.pixel(x, y)), 0);
            for (int k = 0; k < 3; ++k)
                QCOMPARE(bytesOf(fileOf(QStringLiteral("template%1.bmp").arg(k))),
                         before.value(QStringLiteral("template%1.bmp").arg(k)));
        }
        QVERIFY(!v->stageLoaded(unused));
        v->useStage(unused);
        QVERIFY(!v->ignoreSlot(unused) || path == "deleteAll");
        if (path == "deleteAll") {
            QCOMPARE(v->templateCount[unused], 1);
            QVERIFY(IsTemplatePlaceholder(v->templateSlot(unused, 0), kW, kH, false));
            QVERIFY(v->ignoreSlot(unused));
        } else {
            QCOMPARE(v->templateCount[unused], 3);
        }
    }

    // A stage that becomes judged is judged on its own templates as read
    // then; templates that cannot be used leave it NG, never OK.
    void stageTurnedOnIsJudgedOnItsFiles_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("templates of the scene") << true;
        QTest::newRow("template files of another size") << false;
    }
    void stageTurnedOnIsJudgedOnItsFiles()
    {
        QFETCH(bool, readable);
        build(0);
        for (int k = 0; k < 3; ++k) {
            const QString name = fileOf(QStringLiteral("template%1.bmp").arg(k));
            QVERIFY(readable ? greyPicture(0, true).save(name) : greyPicture(0, true).scaled(kW / 2, kH).save(name));
        }
        QVERIFY(!v->stageLoaded(unused));
        open();
        s->CBoxProductDetect->setValue(1);
        answerModals({true, true, true});
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QVERIFY(v->stageLoaded(unused));
        QCOMPARE(v->templateCount[unused], readable ? 3 : 1);

        FakeCameraState& cam = FakeCamera::state(0);
        const QImage scene = greyPicture(0, true);
        for (int y = 0; y < kH; ++y)
            std::memcpy(cam.frame.data() + size_t(y) * kW, scene.constScanLine(y), kW);
        QVERIFY(v->UpdateImage());
        w->RunAlgorithm(0, unused);
        QCOMPARE(v->detectOK, readable);
        QCOMPARE(v->regionOK[unused][0], readable);
    }
};

QTEST_MAIN(TstStageUse)
#include "tst_stageuse.moc"
