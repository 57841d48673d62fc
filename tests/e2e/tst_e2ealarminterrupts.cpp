// An NG alarm that comes while the operator is in the middle of something on
// the system parameter screen: the main window on the IO-board simulator's
// line and the stand-in cameras, a part left in camera 2's view and the
// mould opened while a box of the screen waits. The alarm takes the screen
// away; a login it interrupts is cancelled, not submitted as a wrong code;
// a question whose YES restarts (or powers off) the panel is closed as not
// answered, and a YES given to it afterwards does nothing. Every wait is
// for a state or a word on the line.
#include "alarmstart.h"
#include "modalanswers.h"
#include "shots.h"

#include "choosebox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "drawroiwidget.h"
#include "edit.h"
#include "mojuwizard.h"
#include "mvsdksim.h"
#include "numberinput.h"
#include "paragrouppanel.h"
#include "passwordbox.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QtTest>

namespace {

// The commands the panel would have run on the host.
QString hostCommands(const PanelRun& run)
{
    QFile f(run.work + "/commands.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The alarm's editor owns the screen, with nothing left above it.
void verifyAlarmOnTop(MoJuWizard* w, const char* where)
{
    QVERIFY2(w->screenState == ScreenState::Alarm, where);
    QVERIFY2(w->drawROIWidget->isVisible(), where);
    QVERIFY2(!w->wizardParaWidget->isVisible(), where);
    QVERIFY2(!gpPasswordBox->isVisible(), where);
    QVERIFY2(!gpChooseBox->isVisible(), where);
    QVERIFY2(!QApplication::activeModalWidget(), where);
}

} // namespace

class TstE2EAlarmInterrupts : public QObject {
    Q_OBJECT

    AlarmStart::Session session;

    // The running panel with its system parameter screen open.
    static void startOnSettings(PanelRun& run, MoJuWizard*& w)
    {
        AlarmStart::start(run, w);
        if (QTest::currentTestFailed())
            return;
        w->SlotSystemPara();
        QVERIFY(w->wizardParaWidget->isVisible());
    }

private slots:
    void initTestCase() { session.begin(); }
    void cleanup() { session.end(); }

    // The operator logs in for the IO page and has typed part of the code
    // when the alarm comes: the login is cancelled, the level held before
    // stays, and no "The password is wrong" stands over the alarm's editor.
    void loginIsCancelled()
    {
        PanelRun run;
        MoJuWizard* w = nullptr;
        AlarmStart::WindowCloser closer{w};
        startOnSettings(run, w);
        if (QTest::currentTestFailed())
            return;
        WizardParaWidget* s = w->wizardParaWidget;
        w->accessLevel = AccessLevel::Operator;

        auto* login = static_cast<PasswordBox*>(gpPasswordBox);
        double raised = -1;
        bool closedByAlarm = false;
        QString shownAfter;
        panel::WaitingAnswers* waiting = panel::answerModalsWith({[&](QDialog* box) {
            QCOMPARE(box, gpPasswordBox);
            login->passwordEdit->setText("607"); // typed on the keypad
            AlarmStart::raise(run, w, raised);
            closedByAlarm = !box->isVisible();
            shownAfter = login->passwordEdit->placeholderText();
            panel::saveShot(w, QString("login-interrupted-lan%1").arg(gLan));
            if (box->isVisible())
                box->reject();
        }});
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        QCOMPARE(waiting->left(), 0);
        delete waiting;
        QVERIFY(raised >= 0);
        QVERIFY2(closedByAlarm, "the login stayed over the alarm's editor");
        QVERIFY2(shownAfter != PanelStyle::message(Msg::ThePasswordIsWrong), "the half-typed code was submitted");
        QCOMPARE(w->accessLevel, AccessLevel::Operator);
        QVERIFY(s->curPage != 3);
        verifyAlarmOnTop(w, "after the login");
    }

    // Each question whose YES restarts or powers off the panel, with the
    // alarm coming while it waits: closed unanswered; an operator who still
    // finds it and says YES restarts nothing.
    void restartQuestionIsClosed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        QTest::newRow("language") << "language" << PanelStyle::message(Msg::SwitchLanguageThenRestart);
        QTest::newRow("power") << "power" << PanelStyle::message(Msg::BeSureToTurnOffThePower);
        QTest::newRow("factory set") << "factory" << PanelStyle::message(Msg::RestoreFactorySet) + "?";
        QTest::newRow("parameter group") << "group" << PanelStyle::message(Msg::BeSureToRestoreThisParameterGroup);
    }
    void restartQuestionIsClosed()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        PanelRun run;
        MoJuWizard* w = nullptr;
        AlarmStart::WindowCloser closer{w};
        startOnSettings(run, w);
        if (QTest::currentTestFailed())
            return;
        WizardParaWidget* s = w->wizardParaWidget;
        if (action == "factory" || action == "group") {
            w->accessLevel = AccessLevel::Administrator;
            QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
            QCOMPARE(s->curPage, 4);
        }
        const int language = gLan;

        double raised = -1;
        QString asked;
        bool closedByAlarm = false;
        panel::WaitingAnswers* waiting = panel::answerModalsWith({[&](QDialog* box) {
            asked = panel::modalText(box);
            AlarmStart::raise(run, w, raised);
            closedByAlarm = !box->isVisible();
            if (box->isVisible())
                box->done(1);
        }});
        if (action == "language")
            s->ComBoxLanguage->setCurrentIndex(language == 0 ? 1 : 0);
        else if (action == "power")
            QTest::mouseClick(s->BtnShutDown, Qt::LeftButton);
        else if (action == "factory")
            QTest::mouseClick(s->BtnRestoreFactory, Qt::LeftButton);
        else
            QTest::mouseClick(s->paraGroups->BtnGroupRestore, Qt::LeftButton);
        QCOMPARE(waiting->left(), 0);
        delete waiting;
        QCOMPARE(asked, question);
        QVERIFY(raised >= 0);
        QVERIFY2(closedByAlarm, "the question stayed over the alarm's editor");
        const QString commands = hostCommands(run);
        QVERIFY2(!commands.contains("reboot") && !commands.contains("init 0"), qPrintable(commands));
        QCOMPARE(gLan, language);
        verifyAlarmOnTop(w, "after the question");
    }
};

QTEST_MAIN(TstE2EAlarmInterrupts)
#include "tst_e2ealarminterrupts.moc"
