// The system parameter screen on a whole main window: pages and their way
// back, the commit by touch (YES, NO, refused), the stored result, and the
// operator password change.
#include "panelfixture.h"
#include "checkbox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "edit.h"
#include "editbox.h"
#include "paramdatabases.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QtTest>
#include <cstring>

using namespace panel;

class TstWizardParaWidget : public QObject {
    Q_OBJECT
    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;
    WizardParaWidget* s = nullptr;

    static QStringList records()
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(ParamDatabases::kRecordConnection, false));
        q.exec("SELECT remarks FROM RECORD");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static QStringList stored(const QString& name)
    {
        QSqlQuery q(QSqlDatabase::database(ParamDatabases::kParamConnection, false));
        q.prepare("SELECT value FROM sysparam WHERE name=?");
        q.addBindValue(name);
        q.exec();
        return q.next() ? q.value(0).toString().split(' ') : QStringList();
    }
    // The screen as the operator opens it, administrator level held.
    void open()
    {
        w->SlotSystemPara();
        // Opening the screen gives up the administrator level; the pages
        // behind it find it held again.
        w->accessLevel = 2;
        QVERIFY(s->isVisible());
        QCOMPARE(s->curPage, 0);
    }
    bool same() const { return std::memcmp(gpWPara, gpWParaBak, sizeof(WizardPara)) == 0; }

private slots:
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    void init()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        folder->editParams([](WizardPara& p) {
            p.trigInDelay[1] = 10;
            p.isDefectUsed = 1;
            p.isPswUsed = 0;
            p.isRegionKernel = 1;
        });
        FakeCamera::install(2);
        w = buildWindow();
        s = w->wizardParaWidget;
        w->show();
        // The start-up's note about the missing IO board is shown without
        // waiting; the operator has read it.
        gpWarnBox->hide();
    }
    void cleanup()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
    }

    void placedCentredAtItsSize()
    {
        open();
        QCOMPARE(s->size(), QSize(1800, 950));
        QCOMPARE(s->pos(), QPoint(gShowW / 2 - 900, gShowH / 2 - 475));
    }

    void pagesShowTheirRowsAndEveryShowStartsOnCommon()
    {
        open();
        QVERIFY(s->EBoxTrigDelay2->isVisible());
        QVERIFY(!s->EBoxExposeTime->isVisible());
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QCOMPARE(s->curPage, 1);
        QVERIFY(s->EBoxExposeTime->isVisible());
        QVERIFY(!s->EBoxTrigDelay2->isVisible());
        QCOMPARE(s->EBoxSharp->isVisible(), s->CBoxFactoryShown->isChecked());
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        QCOMPARE(s->curPage, 3);
        s->ComBoxMachineMode->setCurrentIndex(0);
        QVERIFY(!s->ComBoxSubMode->isVisible());
        s->ComBoxMachineMode->setCurrentIndex(2);
        QVERIFY(s->ComBoxSubMode->isVisible());
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QCOMPARE(s->curPage, 4);
        s->CBoxFactoryShown->setValue(1);
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        QVERIFY(s->EBoxSharp->isVisible());
        s->hide();
        s->show();
        QCOMPARE(s->curPage, 0);
        QCOMPARE(s->curCamera, 0);
    }

    void administratorPagesRefusedStayOnThePage()
    {
        open();
        w->accessLevel = 0;
        answerNextModal(false);
        QTest::mouseClick(s->BtnToIO, Qt::LeftButton);
        QCOMPARE(s->curPage, 0);
        QVERIFY(s->EBoxTrigDelay2->isVisible());
    }

    void confirmYesCommitsRecordsAndSaves()
    {
        open();
        QCOMPARE(s->EBoxTrigDelay2->value(), 10);
        s->EBoxTrigDelay2->setValue(15);
        QCOMPARE(gpWPara->trigInDelay[1], 10); // nothing live before Confirm
        const int before = records().size();
        QString question;
        answerNextModal(true, &question);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(gpWPara->trigInDelay[1], 15);
        QVERIFY(same());
        QCOMPARE(stored("trigInDelay").value(1), QString("15"));
        const QStringList r = records();
        QCOMPARE(r.size(), before + 1);
        QCOMPARE(r.last(), QString("Modify the system parameters, The time delay for detection Moldis changed from 10 to 15"));
    }

    void confirmNoLeavesEverythingAsItWas()
    {
        open();
        const int before = records().size();
        s->EBoxTrigDelay2->setValue(30);
        s->EBoxExposeTime->setValue(gpWPara->exposeTime[0] == 5 ? 6 : 5);
        answerNextModal(false);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        QCOMPARE(gpWPara->trigInDelay[1], 10);
        QVERIFY(same());
        QCOMPARE(stored("trigInDelay").value(1), QString("10"));
        QCOMPARE(records().size(), before);
    }

    void noAlgorithmIsRefusedAndTheScreenStays()
    {
        open();
        QTest::mouseClick(s->BtnToCamera, Qt::LeftButton);
        for (CheckBox* b : {s->CBoxDefect, s->CBoxSpot, s->CBoxWhite, s->CBoxWhiteNum, s->CBoxBlack, s->CBoxSimilar,
                            s->CBoxTempAlarm})
            b->setValue(0);
        s->CBoxIgnore->setValue(1);
        s->CBoxPositionUsed->setValue(1);
        const int before = records().size();
        QString text;
        answerNextModal(true, &text);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QVERIFY(s->isVisible());
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(232));
        QCOMPARE(gpWPara->isDefectUsed, 1);
        QCOMPARE(records().size(), before);
        QCOMPARE(w->accessLevel, 0); // the administrator level ends with every Confirm
    }

    void spotTurnsThePerRegionParametersOn()
    {
        open();
        s->CBoxSpot->setValue(1);
        s->CBoxRegionKernel->setValue(0);
        answerNextModal(true);
        QTest::mouseClick(s->BtnConfirm, Qt::LeftButton);
        QCOMPARE(gpWPara->isRegionKernel, 1);
    }

    void clampedOnShow()
    {
        gpWPara->defectKernel = 50;
        open();
        QCOMPARE(s->EBoxFilterSize->value(), 10);
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("stored"); // empty: unchanged
        QTest::addColumn<int>("note");
        QTest::newRow("40 digits") << QString(40, '7') << QString(40, '7') << QString(32, '7') << 279;
        QTest::newRow("mismatch") << "1234" << "1235" << QString() << 280;
        QTest::newRow("empty confirmation") << "1234" << "" << QString() << 278;
    }
    void changePassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, stored);
        QFETCH(int, note);
        open();
        const QByteArray old(gpWParaBak->password, 100);
        s->EditPwdNew->setText(first);
        s->EditPwdConfirm->setText(second);
        QString text;
        answerNextModal(true, &text);
        s->ChangePwd();
        QCOMPARE(gpWarnBox->text(), PanelStyle::message(note));
        if (stored.isEmpty()) {
            QCOMPARE(QByteArray(gpWParaBak->password, 100), old);
        } else {
            QCOMPARE(QString::fromLatin1(gpWParaBak->password), stored);
            for (int i = 32; i < 100; ++i)
                QCOMPARE(int(gpWParaBak->password[i]), 0);
        }
    }
};

QTEST_MAIN(TstWizardParaWidget)
#include "tst_wizardparawidget.moc"
