// A resample ends and detection resumes: whichever way it ends, the next
// opening is judged with models trained on the templates it took. With
// passwords in use the area check after the samples asks for a login; when
// the level ran out meanwhile and the login is cancelled, detection resumes
// at once. A clean frame identical to the new template must pass.
#include "panelfixture.h"
#include "numberinput.h"
#include "passwordbox.h"

#include <QGuiApplication>
#include <QScreen>

#include <QtTest>

using namespace panel;

namespace {

// A frame with some structure, unlike the template the folder starts with.
void paintFrames(int cameras)
{
    for (int c = 0; c < cameras; ++c) {
        FakeCameraState& s = FakeCamera::state(c);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                s.frame[size_t(y * s.width + x)] = uchar(((x / 8 + y / 8) % 2) ? 200 : 40);
    }
}

} // namespace

class TstResampleEnd : public QObject, public WindowFixture {
    Q_OBJECT

    // Answers the modal boxes as they come: the resample question YES, the
    // login cancelled.
    QTimer operatorHand;
    int logins = 0;

    void opening()
    {
        setInputs(0x001);
        w->Run();
        QTRY_VERIFY_WITH_TIMEOUT(!w->judgingSideBySide(), 10000);
        w->Run();
    }
    void closing()
    {
        setInputs(0);
        w->Run();
    }

private slots:
    void initTestCase() { initProcess(); }
    void init()
    {
        openFolder();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect area(screen.width() / 4, screen.height() / 4, screen.width() / 2, screen.height() / 2);
        for (int c = 0; c < 2; ++c)
            folder->addRegion(c, 1, 0, area);
        folder->editParams([](WizardPara& p) {
            p.isProductDetect = 0;
            p.trigInDelay[1] = 0;
            p.reCheckNum = 0;
            p.inConfirmTime = 0;
            p.noInputTime = 0;
            p.isPswUsed = 1;
        });
        openWindow(2);
        logins = 0;
        connect(&operatorHand, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == gpChooseBox) {
                static_cast<QDialog*>(modal)->done(1);
            } else if (modal == gpPasswordBox) {
                ++logins;
                static_cast<QDialog*>(modal)->reject();
            }
        });
        operatorHand.start(10);
    }
    void cleanup()
    {
        operatorHand.stop();
        disconnect(&operatorHand, nullptr, this, nullptr);
        stop();
    }

    void cancelledLoginJudgesOnTheNewTemplates()
    {
        paintFrames(2);
        w->accessLevel = AccessLevel::Administrator;
        w->SlotReTrain();
        QCOMPARE(w->runState, RunState::Sampling);
        // The level runs out before the samples are taken.
        w->accessLevel = AccessLevel::None;
        opening();
        QCOMPARE(logins, 1);
        QCOMPARE(w->runState, RunState::Detecting);
        closing();

        // The next opening sees the mould exactly as sampled.
        opening();
        for (int c = 0; c < 2; ++c)
            QVERIFY2(w->cammerWidget[c]->detectOK, qPrintable(QString("camera %1").arg(c + 1)));
        QVERIFY(w->screenState != ScreenState::Alarm);
        QCOMPARE(outputs() & 0x001, 0);
    }
};

QTEST_MAIN(TstResampleEnd)
#include "tst_resampleend.moc"
