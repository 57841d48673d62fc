// The region editor ending an NG alarm on the running panel: the main window
// on the IO-board simulator's serial line and the stand-in cameras' synthetic
// mould. A part is left in camera 2's view, the mould inspection raises the
// clamp hold and the alarm on the line; the operator picks camera 2 in the
// alarm's editor and adds the clean mould seen live as a template, or takes the camera out of
// this mould's judgement, and the panel releases the clamp and the alarm on
// the line. Every wait is for a state or a word on the line.
#include "alarmstart.h"
#include "modalscript.h"
#include "shots.h"
#include "panelfixture.h"
#include "panelrun.h"

#include "cammerwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "controlport.h"
#include "drawroiwidget.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "panelstyle.h"
#include "paramstore.h"
#include "wizardpara.h"

#include <QtTest>

class TstE2EEditorAlarm : public QObject {
    Q_OBJECT

    AlarmStart::Session session;

    // Pixels of two grey frames of camera 2 that differ by more than noise.
    static int differing(const QImage& a, const QImage& b)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40;
        return n;
    }

    // Waits until view v holds a frame of its own camera whose making began
    // after `sinceMs` (the cameras' clock). The frame serial counts the
    // frames of every view, so it cannot tell this camera's frames; and a
    // frame is stamped when the camera has made it, so the first one
    // stamped after the moment may have been begun before it: the one after
    // it was not.
    static bool frameBegunAfter(const CammerWidget* v, qint64 sinceMs)
    {
        if (!QTest::qWaitFor([&] { return v->frameAtMs > sinceMs; }, 10000))
            return false;
        const quint64 first = v->frameSerial;
        return QTest::qWaitFor([&] { return v->frameSerial != first; }, 10000);
    }

    static QImage viewImage(const CammerWidget* v, const uchar* bytes)
    {
        const bool colour = v->frameBytes == 4 * v->imageWidth * v->imageHeight;
        return colour ? QImage(bytes, v->imageWidth, v->imageHeight, QImage::Format_RGB32).copy()
                      : QImage(bytes, v->imageWidth, v->imageHeight, v->imageWidth, QImage::Format_Grayscale8).copy();
    }

private slots:
    void initTestCase() { session.begin(); }
    void cleanup() { session.end(); }

    void alarmEndedFromTheEditor_data()
    {
        QTest::addColumn<bool>("addTemplate");
        QTest::newRow("Add As Temp") << true;
        QTest::newRow("Don't Detect") << false;
    }
    void alarmEndedFromTheEditor()
    {
        QFETCH(bool, addTemplate);
        constexpr int rest = PanelWords::rest;
        constexpr int held = rest | PanelWords::clamp;
        constexpr int alarm = held | PanelWords::alarm;

        PanelRun run;
        MoJuWizard* w = nullptr;
        struct Closer {
            MoJuWizard*& w;
            ~Closer() { panel::destroyWindow(w); }
        } closer{w};
        double raised = -1;
        AlarmStart::toAlarm(run, w, raised);
        if (QTest::currentTestFailed())
            return;
        const double before = raised;
        DrawROIWidget* e = w->drawROIWidget;
        const int stage = w->curStage;

        // The operator picks camera 2 (the editor opens on all cameras) and
        // deals with it; every question is answered YES.
        QCOMPARE(w->showCamera, numCamera);
        e->comboCamera->setFocus();
        QTest::keyClick(e->comboCamera, Qt::Key_Up);
        QCOMPARE(w->showCamera, 1);
        // The editor reads a stage's templates only to show them: read it
        // here to count them.
        w->cammerWidget[1]->useStage(stage);
        const int templates = w->cammerWidget[1]->templateCount[stage];
        const int records = run.records().size();
        const double acted = AlarmStart::lastEvent(run);
        {
            panel::ModalScript yes({true});
            QTest::mouseClick(addTemplate ? e->btnAddTemp : e->btnNoCheck, Qt::LeftButton);
            QCOMPARE(yes.asked, QStringList{addTemplate ? PanelStyle::message(Msg::BeSureToAddToTheTemplate) : PanelStyle::message(Msg::BeSureNotToDetectThisMoldForCamera).arg(2)});
        }

        // The alarm is over: editor closed, camera 2 left out of this mould.
        QVERIFY(w->screenState != ScreenState::Alarm);
        QVERIFY(e->isHidden());
        QCOMPARE(gSource, EditorSource::Closed);
        QVERIFY(w->cammerWidget[1]->skipCheck[stage]);
        if (addTemplate) {
            QCOMPARE(w->cammerWidget[1]->templateCount[stage], templates + 1);
            QVERIFY(QFile::exists(QString("%1/cammer2%2/template%3.bmp").arg(run.work).arg(stage + 1).arg(templates)));
        }
        const QString record = addTemplate ? PanelStyle::message(Msg::CamerarAddedATemplate).arg(2) : PanelStyle::message(Msg::CameraDoNotDetectTheMold).arg(2);
        QTRY_VERIFY_WITH_TIMEOUT(run.records().mid(records).contains(record), 10000);

        // On the line: the clamp hold and the alarm released.
        const double released = run.waitWord(rest, acted, 10000);
        QVERIFY2(released >= 0, qPrintable(run.timeline(before)));
        // Until the operator acted the mould stayed held and the alarm on.
        for (int word : run.words(raised, acted))
            QVERIFY2((word & alarm) == alarm, qPrintable(run.timeline(before)));
    }

    // The part has fallen out and the operator sees the clean cavity live:
    // the template added is the newest live frame, aligned, shown on the view
    // while the question is asked, not the frame judged NG with the part; in
    // every language of the panel.
    void templateIsTheLiveFrame_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Simplified Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Traditional Chinese") << 2;
        QTest::newRow("Japanese") << 3;
    }
    void templateIsTheLiveFrame()
    {
        QFETCH(int, language);
        PanelRun run;
        MoJuWizard* w = nullptr;
        struct Closer {
            MoJuWizard*& w;
            ~Closer() { panel::destroyWindow(w); }
        } closer{w};
        double raised = -1;
        AlarmStart::toAlarm(run, w, raised, language);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(gLan, language);
        DrawROIWidget* e = w->drawROIWidget;
        const int stage = w->curStage;
        CammerWidget* v = w->cammerWidget[1];
        e->comboCamera->setFocus();
        QTest::keyClick(e->comboCamera, Qt::Key_Up);
        QCOMPARE(w->showCamera, 1);

        // The part falls out; the view has taken a frame of camera 2 made
        // without it since.
        QCOMPARE(MvSim_SetDefect("E2E2", 0), 0);
        QVERIFY(frameBegunAfter(v, CammerWidget::clockMs()));
        QVERIFY(w->screenState == ScreenState::Alarm);

        const QString folder = QString("%1/cammer2%2/").arg(run.work).arg(stage + 1);
        const QImage base(folder + "template0.bmp");
        QVERIFY(!base.isNull());
        v->useStage(stage); // read to count its templates
        const int slot = v->templateCount[stage];
        QImage shown, shownLater;
        bool framesTaken = false;
        QString asked;
        const auto answer = [&](QDialog* box) {
            shown = viewImage(v, v->shownFrame());
            asked = static_cast<ChooseBox*>(box)->text();
            panel::saveShot(w, box, QString("addastemp-question-view-lan%1").arg(language));
            // Frames of camera 2 keep coming while the question waits; the
            // view stays.
            framesTaken = frameBegunAfter(v, CammerWidget::clockMs());
            shownLater = viewImage(v, v->shownFrame());
            box->accept();
        };
        panel::WaitingAnswers* waiting = panel::answerModalsWith({answer});
        QTest::mouseClick(e->btnAddTemp, Qt::LeftButton);
        QCOMPARE(waiting->left(), 0);
        delete waiting;
        QCOMPARE(asked, PanelStyle::message(Msg::BeSureToAddToTheTemplate));
        QVERIFY(framesTaken);
        QCOMPARE(shownLater, shown);

        const QImage added(folder + QString("template%1.bmp").arg(slot));
        QVERIFY(!added.isNull());
        QCOMPARE(added.convertToFormat(QImage::Format_Grayscale8), shown.convertToFormat(QImage::Format_Grayscale8));
        // The clean cavity, not the part: as template 0 but for the alignment.
        const int off = differing(added, base);
        QVERIFY2(off < added.width() * added.height() / 100, qPrintable(QString::number(off)));
        // The alarm is lifted and the clean mould does not alarm again.
        QTRY_VERIFY_WITH_TIMEOUT(w->screenState != ScreenState::Alarm, 10000);
    }
};

QTEST_MAIN(TstE2EEditorAlarm)
#include "tst_e2eeditoralarm.moc"
