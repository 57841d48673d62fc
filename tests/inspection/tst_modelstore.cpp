// Trained models kept beside the templates: stored models judge exactly like
// freshly trained ones, a start takes them instead of training, and anything
// training reads that changed, or a damaged store, trains anew.
#include "cammerrecongnize.h"
#include "cammersingleton.h"
#include "bytedigest.h"
#include "cammerwidgetbase.h"
#include "enginesinks.h"
#include "fakeview.h"
#include "main.h"
#include "synthscene.h"
#include "wizardpara.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <memory>

namespace {

QStringList logged;

void keepMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged << text;
}

int countLogged(const QString& part)
{
    int n = 0;
    for (const QString& line : logged)
        n += line.contains(part) ? 1 : 0;
    return n;
}

// The store as the format before the cheaper digest wrote it: the same key
// and models under format 5, the models checked by SHA-1. A start must train
// anew rather than take its key for one of today's.
QByteArray asFormat5(const QByteArray& store)
{
    QDataStream in(store);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0, format = 0;
    QByteArray key, check, payload;
    in >> magic >> format >> key >> check >> payload;
    QByteArray old;
    QDataStream out(&old, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << magic << quint32(5) << key << QCryptographicHash::hash(payload, QCryptographicHash::Sha1) << payload;
    return old;
}

// A colour camera's store as the format before the white balance of hue
// judging wrote it: the same models without the balance, format 9.
QByteArray withoutBalance(const QByteArray& store, const QByteArray& balance)
{
    QDataStream in(store);
    in.setVersion(QDataStream::Qt_5_15);
    quint32 magic = 0, format = 0;
    QByteArray key, check, payload;
    in >> magic >> format >> key >> check >> payload;
    const int at = payload.indexOf(balance);
    if (balance.isEmpty() || at < 0 || payload.indexOf(balance, at + 1) >= 0)
        return QByteArray();
    payload.remove(at, balance.size());
    QByteArray old;
    QDataStream out(&old, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << magic << quint32(9) << key << ByteDigest::hash(payload) << payload;
    return old;
}

// A view whose model store lies in a folder of the test's.
class StoreView : public FakeView {
public:
    explicit StoreView(const QString& storeFolder) : FakeView(0), folder(storeFolder) {}
    QString modelStoreFile(int stage) const override
    {
        return folder.isEmpty() ? QString() : QStringLiteral("%1/models%2.dat").arg(folder).arg(stage);
    }
    QString folder;
};

// Everything a detection of stage 0 leaves in the view.
struct Judgement {
    bool ok = true;
    std::vector<int> regionOK, values, boxes;
    std::vector<uchar> aligned, inspected, blobs;

    bool operator==(const Judgement& o) const
    {
        return ok == o.ok && regionOK == o.regionOK && values == o.values && boxes == o.boxes && aligned == o.aligned
               && inspected == o.inspected && blobs == o.blobs;
    }
};

enum Scene { kGreyPositioned, kGreyAligned, kColourGrey, kColourHue };

} // namespace

Q_DECLARE_METATYPE(Scene)

class TstModelStore : public QObject {
    Q_OBJECT
    FakeWin win;
    WizardPara para;
    QTemporaryDir dir;
    std::unique_ptr<StoreView> view;
    QtMessageHandler previous = nullptr;
    cv::Mat plate;   // the scene's good picture, 8-bit grey or BGR
    cv::Rect defectAt, similarAt;
    int defectRegion = -1, similarRegion = -1;

    // Copies a grey or BGR picture into a buffer in the view's pixel format.
    void Put(uchar* dst, const cv::Mat& picture)
    {
        const int channels = view->frameBytes / view->pixelCount;
        cv::Mat out(view->imageHeight, view->imageWidth, CV_MAKETYPE(CV_8U, channels), dst);
        if (channels == picture.channels())
            picture.copyTo(out);
        else if (channels == 4)
            cv::cvtColor(picture, out, picture.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
        else
            cv::cvtColor(picture, out, cv::COLOR_GRAY2BGR);
    }
    void SetTemplate(int k, const cv::Mat& picture)
    {
        Put(view->takeTemplateSlot(0, k), picture);
        view->templateValid[0][size_t(k)] = 1;
        view->templateCount[0] = 0;
        for (int v : view->templateValid[0])
            view->templateCount[0] += v;
    }
    int AddRect(int alg, cv::Rect r, int p1 = 0, int p2 = 0, int p3 = 0)
    {
        return addSavedRect(*view, 0, alg, r, p1, p2, p3);
    }
    std::unique_ptr<CammerRecong> Engine()
    {
        logged.clear();
        return std::make_unique<CammerRecong>(view->savedStore.get(), view.get());
    }

    // A view with templates and regions of one of the scenes on stage 0.
    void Build(Scene scene)
    {
        const bool colour = scene == kColourGrey || scene == kColourHue;
        gisColor = colour ? 1 : 0;
        gisGrayHue = scene == kColourHue ? 0 : 1;
        view = std::make_unique<StoreView>(dir.path());
        QVERIFY(view->AllocateImageBuffers(640, 480, colour, 8, 10));
        cv::Mat grey;
        synth::Scene(640, 480, 31).convertTo(grey, CV_8U, 0.6, 60);
        if (colour) {
            // Grey steel on the left, a bronze plate on the right.
            plate.create(480, 640, CV_8UC3);
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const double g = grey.at<uchar>(y, x);
                    plate.at<cv::Vec3b>(y, x) = x < 320 ? cv::Vec3b(uchar(g + 3), uchar(g), uchar(g))
                                                        : cv::Vec3b(uchar(0.55 * g), uchar(0.85 * g), uchar(std::min(255.0, 1.2 * g)));
                }
        } else {
            plate = grey;
        }
        for (int k = 0; k < 3; ++k)
            SetTemplate(k, synth::Noisy(plate, 2.5, 40 + k));
        para.positionMode = scene == kGreyPositioned ? 0 : -1;
        para.searchAngle = scene == kGreyPositioned ? 8 : 0;
        para.isHomography = scene == kGreyAligned ? 1 : 0;
        if (scene == kGreyPositioned)
            AddRect(kAlgPosition, cv::Rect(240, 180, 200, 150), 0, 0, 50);
        if (scene == kGreyAligned)
            AddRect(kAlgAlignment, cv::Rect(40, 40, 560, 400));
        // Hue is judged where there is colour: on the bronze plate.
        defectAt = scene == kColourHue ? cv::Rect(360, 40, 180, 140) : cv::Rect(80, 90, 180, 140);
        similarAt = cv::Rect(360, 250, 200, 160);
        defectRegion = AddRect(kAlgDefect, defectAt, 25, 100, 1);
        AddRect(kAlgIgnore, cv::Rect(100, 100, 30, 30));
        similarRegion = AddRect(kAlgSimilarity, similarAt, 70);
        AddRect(kAlgDefect, cv::Rect(420, 60, 120, 100), 30, 100, 1);
    }

    // A good frame (another noise, moved a little where the scene corrects
    // it) or one with a dark part in the defect region and a coloured one in
    // the similarity region.
    cv::Mat Frame(Scene scene, bool defective)
    {
        cv::Mat frame = synth::Noisy(plate, 2.5, 77);
        if (scene == kGreyPositioned)
            frame = synth::Turned(frame, cv::Point2f(340, 255), 3.0, cv::Point2f(4, -3));
        if (scene == kGreyAligned)
            frame = synth::Turned(frame, cv::Point2f(320, 240), 2.0, cv::Point2f(-6, 5));
        if (defective) {
            cv::rectangle(frame, cv::Rect(defectAt.x + 40, defectAt.y + 30, 24, 18), cv::Scalar::all(5), cv::FILLED);
            cv::circle(frame, cv::Point(similarAt.x + 90, similarAt.y + 70), 14, cv::Scalar(40, 160, 60), cv::FILLED);
        }
        return frame;
    }

    Judgement Judge(CammerRecong& engine, const cv::Mat& frame)
    {
        Put(view->rawFrame.data(), frame);
        view->detectOK = true;
        std::memset(view->regionOK, 0, sizeof view->regionOK);
        std::memset(view->regionValue, 0, sizeof view->regionValue);
        std::memset(view->defectBoxes.get(), 0, sizeof(DefectBoxTable) * kStages);
        engine.HomoTransShape(0);
        engine.ShapeMatch();
        engine.Run(0);
        Judgement j;
        j.ok = view->detectOK;
        j.regionOK.assign(view->regionOK[0], view->regionOK[0] + kRegionsPerStage);
        j.values.assign(view->regionValue[0], view->regionValue[0] + kRegionsPerStage);
        const int* boxes = &view->defectBoxes[0][0][0][0];
        j.boxes.assign(boxes, boxes + kRegionsPerStage * kDefectBoxSlots * 4);
        j.aligned = view->alignedImage;
        j.inspected = view->inspectImage;
        j.blobs = view->blobImage;
        return j;
    }

    QString Describe(const Judgement& a, const Judgement& b)
    {
        QStringList why;
        if (a.ok != b.ok || a.regionOK != b.regionOK)
            why << "verdicts";
        if (a.values != b.values)
            why << "values";
        if (a.boxes != b.boxes)
            why << "boxes";
        if (a.aligned != b.aligned || a.inspected != b.inspected)
            why << "poses (aligned or positioned frame)";
        if (a.blobs != b.blobs)
            why << "blob image";
        return why.join(", ");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        previous = qInstallMessageHandler(keepMessage);
    }
    void cleanupTestCase() { qInstallMessageHandler(previous); }
    void init()
    {
        oneStageParameters(para);
        gpWPara = &para;
        gpWin = &win;
        win.curStage = 0;
        gTempNum = 10;
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(f));
    }
    void cleanup()
    {
        engineSinks() = EngineSinks();
        gpWPara = nullptr;
        gpWin = nullptr;
        gisColor = 0;
        gisGrayHue = 0;
    }

    void storedJudgesAsTrained_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::newRow("grey, positioning with rotation") << kGreyPositioned;
        QTest::newRow("grey, feature alignment") << kGreyAligned;
        QTest::newRow("colour judged in grey") << kColourGrey;
        QTest::newRow("colour judged in hue") << kColourHue;
    }
    // A start with a store trains and stores; the next start reads the
    // models and trains nothing; both judge good and defective frames alike
    // to the last value, box and pixel. A member that Write forgets makes
    // them differ.
    void storedJudgesAsTrained()
    {
        QFETCH(Scene, scene);
        Build(scene);
        auto trained = Engine();
        QCOMPARE(countLogged("trained models stored in"), 1);
        QVERIFY(QFile::exists(view->modelStoreFile(0)));
        QVERIFY(trained->grayMatch[0][defectRegion].IsValid());
        QVERIFY(trained->surf[0][similarRegion].IsValid());

        auto loaded = Engine();
        QCOMPARE(countLogged("models read from"), 1);
        QCOMPARE(countLogged("training"), 0);

        for (bool defective : {false, true}) {
            const cv::Mat frame = Frame(scene, defective);
            const Judgement a = Judge(*trained, frame);
            const Judgement b = Judge(*loaded, frame);
            QVERIFY2(a == b, qPrintable(QStringLiteral("%1 frame: %2 differ").arg(defective ? "defective" : "good", Describe(a, b))));
            QCOMPARE(a.ok, !defective);
        }
    }

    void changeRetrains_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("retrains");
        QTest::newRow("nothing") << "nothing" << false;
        QTest::newRow("a pixel of a template") << "template" << true;
        QTest::newRow("a template added") << "added" << true;
        QTest::newRow("a region moved") << "moved" << true;
        QTest::newRow("a region's sensitivity") << "sensitivity" << true;
        QTest::newRow("a region's algorithm") << "algorithm" << true;
        QTest::newRow("an ignore point") << "ignore" << true;
        QTest::newRow("the rotation range") << "rotation" << true;
        QTest::newRow("the difference multiple") << "amplify" << true;
        QTest::newRow("a setting training does not read") << "unread" << false;
    }
    // Anything training reads that changed between two starts trains and
    // stores anew; the store then holds the new models.
    void changeRetrains()
    {
        QFETCH(QString, change);
        QFETCH(bool, retrains);
        Build(kGreyPositioned);
        Engine();
        QCOMPARE(countLogged("trained models stored in"), 1);
        CammerSingleton& s = *view->savedStore;
        if (change == "template")
            view->templateSlot(0, 2)[1234] ^= 1;
        else if (change == "added")
            SetTemplate(3, synth::Noisy(plate, 2.5, 99));
        else if (change == "moved")
            s.roiRect[0][defectRegion].imageRect.translate(1, 0);
        else if (change == "sensitivity")
            s.roiPara1[0][defectRegion] += 1;
        else if (change == "algorithm")
            s.roiFunc[0][defectRegion] = kAlgSimilarity;
        else if (change == "ignore")
            view->takeIgnoreSlot(0)[640 * 300 + 500] = 255;
        else if (change == "rotation")
            para.searchAngle = 9;
        else if (change == "amplify")
            para.amplify = para.amplify == 1 ? 2 : 1;
        else if (change == "unread")
            para.isDefectInvert = 1;
        if (change == "moved")
            view->roiMask[0][defectRegion] = s.RegionMask(0, defectRegion);

        auto engine = Engine();
        QCOMPARE(countLogged("models read from"), retrains ? 0 : 1);
        QCOMPARE(countLogged("trained on other templates, regions or settings"), retrains ? 1 : 0);
        QCOMPARE(countLogged("trained models stored in"), retrains ? 1 : 0);
        Engine();
        QCOMPARE(countLogged("models read from"), 1);
    }

    void damagedStoreRetrains_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("empty") << "empty";
        QTest::newRow("cut short") << "short";
        QTest::newRow("a byte changed in the models") << "flip";
        QTest::newRow("not a store") << "garbage";
        QTest::newRow("another format") << "format";
        QTest::newRow("the format before, without the judging's sites and limits") << "older";
        QTest::newRow("format 5, checked by SHA-1") << "sha1";
    }
    // A damaged, partial or foreign store is logged and never trusted: the
    // stage is trained as if there were none, judges as trained, and the
    // store is written anew.
    void damagedStoreRetrains()
    {
        QFETCH(QString, damage);
        Build(kGreyPositioned);
        auto trained = Engine();
        QFile f(view->modelStoreFile(0));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        if (damage == "empty")
            bytes.clear();
        else if (damage == "short")
            bytes.truncate(bytes.size() * 2 / 3);
        else if (damage == "flip")
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
        else if (damage == "garbage")
            bytes = QByteArray(5000, 'x');
        else if (damage == "format")
            bytes[7] = char(bytes[7] + 1);   // the format number's last byte
        else if (damage == "older")
            bytes[7] = char(bytes[7] - 1);
        else if (damage == "sha1")
            bytes = asFormat5(bytes);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();

        auto again = Engine();
        QCOMPARE(countLogged("not used"), 1);
        QCOMPARE(countLogged("models read from"), 0);
        QCOMPARE(countLogged("trained models stored in"), 1);
        for (bool defective : {false, true}) {
            const cv::Mat frame = Frame(kGreyPositioned, defective);
            const Judgement a = Judge(*trained, frame);
            const Judgement b = Judge(*again, frame);
            QVERIFY2(a == b, qPrintable(Describe(a, b)));
        }
        Engine();
        QCOMPARE(countLogged("models read from"), 1);
    }

    // A store written before hue judging took a white balance into account
    // holds no balance: a start says which format it found, trains anew and
    // stores today's, and the trained stage undoes a white balance.
    void storeBeforeTheBalanceRetrains()
    {
        Build(kColourHue);
        auto trained = Engine();
        QVERIFY(trained->balance[0].IsValid());
        QByteArray balance;
        {
            QDataStream s(&balance, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_5_15);
            trained->balance[0].Write(s);
        }
        QFile f(view->modelStoreFile(0));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray old = withoutBalance(f.readAll(), balance);
        f.close();
        QVERIFY(!old.isEmpty());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(old);
        f.close();

        auto again = Engine();
        QCOMPARE(countLogged("not used (written in model format 9, this program's is"), 1);
        QCOMPARE(countLogged("models read from"), 0);
        QCOMPARE(countLogged("trained models stored in"), 1);
        QVERIFY(again->balance[0].IsValid());
        // Red and blue turned a few per cent apart: no part, and judged so.
        cv::Mat shifted = Frame(kColourHue, false);
        shifted.forEach<cv::Vec3b>([](cv::Vec3b& p, const int*) {
            p[0] = cv::saturate_cast<uchar>(p[0] * 0.94);
            p[2] = cv::saturate_cast<uchar>(p[2] * 1.06);
        });
        for (const cv::Mat& frame : {shifted, Frame(kColourHue, true)}) {
            const Judgement a = Judge(*trained, frame);
            const Judgement b = Judge(*again, frame);
            QVERIFY2(a == b, qPrintable(Describe(a, b)));
        }
        QVERIFY(Judge(*again, shifted).ok);
        Engine();
        QCOMPARE(countLogged("models read from"), 1);
    }

    // Retraining while running refreshes the store once all of a stage has
    // been trained on the new inputs; a part trained alone leaves it as it
    // was, so the next start trains the rest too.
    void retrainingRefreshesTheStore()
    {
        Build(kGreyPositioned);
        auto engine = Engine();
        SetTemplate(0, synth::Noisy(plate, 2.5, 123));

        logged.clear();
        engine->VarTrain(0);
        QCOMPARE(countLogged("stored in"), 0);
        Engine();
        QCOMPARE(countLogged("trained on other templates, regions or settings"), 1);

        SetTemplate(1, synth::Noisy(plate, 2.5, 124));
        logged.clear();
        engine->CreateShape(0);
        engine->CreateHomoShape(0);
        engine->VarTrain(0);
        QCOMPARE(countLogged("trained models stored in"), 1);
        auto next = Engine();
        QCOMPARE(countLogged("models read from"), 1);
        const cv::Mat frame = Frame(kGreyPositioned, true);
        const Judgement a = Judge(*engine, frame);
        const Judgement b = Judge(*next, frame);
        QVERIFY2(a == b, qPrintable(Describe(a, b)));
    }

    void judgingNeedsNoPictureOfTheStage_data() { storedJudgesAsTrained_data(); }
    // The start lets a stage's templates and ignore image go once its models
    // are made: trained or read from the store, the models judge alike
    // without them, and judging does not read the stage again.
    void judgingNeedsNoPictureOfTheStage()
    {
        QFETCH(Scene, scene);
        Build(scene);
        auto trained = Engine();
        auto loaded = Engine();
        QCOMPARE(countLogged("models read from"), 1);
        std::vector<Judgement> before;
        for (bool defective : {false, true})
            before.push_back(Judge(*trained, Frame(scene, defective)));
        view->releaseStage(0);
        for (CammerRecong* engine : {trained.get(), loaded.get()}) {
            for (bool defective : {false, true}) {
                const Judgement after = Judge(*engine, Frame(scene, defective));
                const Judgement& was = before[defective ? 1 : 0];
                QVERIFY2(after == was, qPrintable(Describe(after, was)));
                QCOMPARE(after.ok, !defective);
            }
        }
        QVERIFY(!view->stageLoaded(0));
        QVERIFY(!view->templateSlot(0, 0));
    }

    // A whole stage retrained at once stores once, under the inputs it was
    // trained on; the next retraining measures its own inputs again.
    void retrainStoresItsOwnInputs()
    {
        Build(kGreyPositioned);
        auto engine = Engine();
        for (int round = 0; round < 2; ++round) {
            SetTemplate(round, synth::Noisy(plate, 2.5, 130 + round));
            logged.clear();
            engine->Retrain(0);
            QCOMPARE(countLogged("trained models stored in"), 1);
            auto next = Engine();
            QCOMPARE(countLogged("models read from"), 1);
            QCOMPARE(countLogged("training"), 0);
            const cv::Mat frame = Frame(kGreyPositioned, true);
            const Judgement a = Judge(*engine, frame);
            const Judgement b = Judge(*next, frame);
            QVERIFY2(a == b, qPrintable(Describe(a, b)));
        }
    }

    // A view without a store trains as ever and writes nothing.
    void noStore()
    {
        Build(kGreyPositioned);
        view->folder.clear();
        auto engine = Engine();
        QVERIFY(engine->grayMatch[0][1].IsValid());
        QCOMPARE(countLogged("stored"), 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_MAIN(TstModelStore)
#include "tst_modelstore.moc"
