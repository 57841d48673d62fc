// Which parts of each view's inspection engine a commit of the system
// parameter screen rebuilds: the positioning model (CreateShape), the
// alignment template (CreateHomoShape) and the trained stage (VarTrain), each
// only when a parameter it is built from changed, and only on the stages in
// use. Every engine part is marked before the commit; a rebuilt part has lost
// its mark afterwards, an untouched one still bears it.
#include "paramscreenfixture.h"
#include "cammerrecongnize.h"
#include "cammerwidget.h"
#include "checkbox.h"
#include "colorbutton.h"
#include "editbox.h"
#include "modalanswers.h"

#include <QtTest>

using namespace panel;

namespace {

constexpr int kMarkX = -7;
const cv::Size kMarkSize(40, 30);

void mark(CammerRecong& r, int s)
{
    r.modelX[s] = kMarkX;
    r.validMask[s] = cv::Mat(1, 1, CV_8UC1, cv::Scalar(7));
    cv::Mat texture(kMarkSize, CV_8UC1);
    cv::randu(texture, 0, 255);
    r.homo[s].setTemplate(texture, cv::Mat(kMarkSize, CV_8UC1, cv::Scalar(255)), 0);
}

struct Rebuilt {
    bool shape;
    bool homo;
    bool train;
};

Rebuilt rebuilt(const CammerRecong& r, int s)
{
    return {r.modelX[s] != kMarkX, r.homo[s].templateMask.size() != kMarkSize,
            !(r.validMask[s].rows == 1 && r.validMask[s].cols == 1)};
}

} // namespace

class TstParamCommitRetrain : public QObject, public ParamScreenFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProcess();
        qunsetenv("MOULDPANEL_ON_PANEL");
    }
    void init()
    {
        gLan = 1;
        // Alignment on (the alignment template is built only then), two
        // cameras, positioning on, a margin and an amplification to change.
        start(2, [](WizardPara& p) {
            p.isHomography = 1;
            p.positionMode = 0;
            p.searchMargin = 30;
            p.amplify = 1;
            p.isSamePara = 0;
        });
    }
    void cleanup()
    {
        stop();
    }

    void commitRebuildsWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("shape");
        QTest::addColumn<bool>("homo");
        QTest::addColumn<bool>("train");
        QTest::newRow("nothing") << "" << false << false << false;
        QTest::newRow("mould delay") << "delay" << false << false << false;
        QTest::newRow("amplification") << "amplify" << false << false << true;
        QTest::newRow("search margin") << "margin" << true << true << false;
        QTest::newRow("positioning angle") << "angle" << true << true << false;
        QTest::newRow("positioning turned on") << "position" << true << true << false;
        QTest::newRow("shared parameters") << "same" << true << false << true;
        QTest::newRow("product detection") << "product" << true << false << true;
        // The amplification retrains even when the positioning is rebuilt.
        QTest::newRow("margin and amplification") << "margin+amplify" << true << true << true;
    }
    void commitRebuildsWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(bool, shape);
        QFETCH(bool, homo);
        QFETCH(bool, train);
        open();
        if (change.contains("delay"))
            s->EBoxTrigDelay2->setValue(25);
        if (change.contains("amplify"))
            s->EBoxAmplify->setValue(3);
        if (change.contains("margin"))
            s->EBoxSearchMargin->setValue(60);
        if (change.contains("angle"))
            s->EBoxSearchAngle->setValue(gpWPara->searchAngle == 30 ? 0 : 30);
        if (change.contains("position")) {
            // Off until now: turned on by the commit (a positioning turned
            // off builds nothing to see).
            gpWPara->positionMode = -1;
            gpWParaBak->positionMode = -1;
            s->CBoxPosition->setValue(1);
        }
        if (change.contains("same"))
            s->CBoxSamePara->setValue(1);
        if (change.contains("product"))
            s->CBoxProductDetect->setValue(gpWPara->isProductDetect ? 0 : 1);
        for (int c = 0; c < numCamera; ++c)
            for (int st = 0; st < kMaxStages; ++st)
                mark(*w->cammerWidget[c]->recong, st);

        answerModals({true, true, true});
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible()); // committed

        int used = 0;
        for (int c = 0; c < numCamera; ++c) {
            for (int st = 0; st < kMaxStages; ++st) {
                const Rebuilt r = rebuilt(*w->cammerWidget[c]->recong, st);
                const bool inUse = st < gDNum && gpWPara->isDetectUsed[st];
                used += inUse;
                const QByteArray where = QString("camera %1 stage %2").arg(c).arg(st).toUtf8();
                QVERIFY2(r.shape == (inUse && shape), where);
                QVERIFY2(r.homo == (inUse && homo), where);
                QVERIFY2(r.train == (inUse && train), where);
            }
        }
        QVERIFY(used >= 2); // both cameras have a stage in use
    }
};

QTEST_MAIN(TstParamCommitRetrain)
#include "tst_paramcommitretrain.moc"
