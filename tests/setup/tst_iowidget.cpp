// The IO assignment page and the IO functions screen on a whole main window:
// the stored layout shown, the output matrix's exclusions, trigger inputs
// that never decrease, the stage count, Confirm and its refusal, stored
// values out of range, and function names from the functions screen.
#include "paramscreenfixture.h"
#include "setupfiles.h"
#include "panelstyle.h"
#include "modalanswers.h"
#include "checkbox.h"
#include "colorbutton.h"
#include "combobox.h"
#include "customionamewidget.h"
#include "iocheckcombo.h"
#include "iowidget.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QLabel>
#include <QtTest>
#include <cstring>

using namespace panel;

class TstIOWidget : public QObject, public ParamScreenFixture {
    Q_OBJECT
    IOWidget* io = nullptr;

    // The stored layout, then the page loaded from it and shown.
    void load(int stages, std::initializer_list<int> outStage = {}, int all = 0)
    {
        // Every output gets `all`, triggers and cut modes are cleared, and the listed values then
        // overwrite outputs from 0 up.
        gpWPara->detectCount = stages;
        for (int i = 0; i < 8; ++i) {
            gpWPara->ioOutStage[i] = all;
            gpWPara->ioTrigIn[i] = 0;
            gpWPara->ioCutMode[i] = 0;
        }
        int k = 0;
        for (int v : outStage)
            gpWPara->ioOutStage[k++] = v;
        *gpWParaBak = *gpWPara;
        w->SlotSystemPara();
        s->SlotShowIOWidget();
        QVERIFY(io->isVisible());
    }
    bool checkable(int r, int k) const { return io->row(r)->isCheckable(k); }
    bool ticked(int r, int k) const { return io->row(r)->getCheckComboStatus(k); }
    // Clicks inside the box, at (10, 20) from its top-left corner.
    void tick(int r, int k) { QTest::mouseClick(io->row(r)->box(k), Qt::LeftButton, {}, QPoint(10, 20)); }
    // Picks a combo entry, not an input number; the entry counts from the row's first offered
    // input.
    void chooseTrigger(int r, int entry) { io->row(r)->triggerCombo()->setCurrentIndex(entry); }

private slots:
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    void init()
    {
        start(2);
        io = s->ioWidget;
        QVERIFY(!io->isVisible());
    }
    void cleanup() { stop(); }

    void storeDefaultsShowTwoStages()
    {
        load(2);
        // Only rows for the two stages show, and a row shows one box for each stage.
        QCOMPARE(io->size(), QSize(1800, 950));
        for (int r = 0; r < 8; ++r)
            QCOMPARE(io->row(r)->isVisible(), r < 2);
        QVERIFY(io->row(0)->box(1)->isVisible());
        QVERIFY(!io->row(0)->box(2)->isVisible());
        // With every output stored as stage 0, outputs 0 and 1 are ticked in row 0 and cannot be
        // ticked in row 1.
        QVERIFY(ticked(0, 0) && ticked(0, 1));
        QVERIFY(!checkable(1, 0) && !checkable(1, 1));
        QCOMPARE(io->row(1)->triggerCombo()->count(), 2);
        QCOMPARE(io->row(0)->cutModeCombo()->currentText(), PanelStyle::message(Msg::CutAll));
        QTest::mouseClick(io->confirmButton(), Qt::LeftButton);
        QVERIFY(!io->isVisible());
        QCOMPARE(gpWParaBak->detectCount, 2);
        // Outputs 2 to 7, which do not exist with two stages, are stored as -1.
        const int expected[8] = {0, 0, -1, -1, -1, -1, -1, -1};
        QCOMPARE(std::memcmp(gpWParaBak->ioOutStage, expected, sizeof expected), 0);
        QCOMPARE(gpWPara->ioOutStage[2], 0); // only the working copy changes
    }

    void outputMatrixExcludes()
    {
        load(4, {}, -1);
        // Output 2 goes to stage 1; outputs then must not fall to an earlier stage as their number
        // rises, so stage 0 may take only outputs 0 and 1, and stages 2 and 3 only output 3.
        tick(1, 2);
        QVERIFY(ticked(1, 2));
        QCOMPARE(io->outStage[2], 1);
        QVERIFY(!checkable(0, 2) && !checkable(0, 3));
        QVERIFY(checkable(0, 0) && checkable(0, 1));
        for (int r : {2, 3})
            for (int k = 0; k < 4; ++k)
                QCOMPARE(checkable(r, k), k > 2);
        // Stage 1 itself may still take every output, including the one it holds.
        for (int k = 0; k < 4; ++k)
            QVERIFY(checkable(1, k));
        // Unticked: free again, except what another ticked box excludes.
        tick(0, 0);
        tick(1, 2);
        QCOMPARE(io->outStage[2], -1);
        QVERIFY(checkable(0, 2) && checkable(0, 3));
        // Output 0 now belongs to stage 0, so no other stage can tick it.
        QVERIFY(!checkable(2, 0) && !checkable(3, 0));
        QVERIFY(checkable(2, 1) && checkable(3, 2));
    }

    void storedLayoutAgainstTheOrderKeepsWhatFits()
    {
        // Output 0 in stage 1 and output 1 in stage 0: output 1 would have
        // to come after output 0.
        load(4, {1, 0, -1, -1}, -1);
        // Output 0 keeps stage 1; output 1, which would come earlier, is dropped to -1.
        QVERIFY(ticked(1, 0));
        QVERIFY(!ticked(0, 1));
        const int expected[4] = {1, -1, -1, -1};
        QCOMPARE(std::memcmp(io->outStage, expected, sizeof expected), 0);
    }

    void triggersNeverDecrease()
    {
        load(8, {}, -1);
        // Input 3 on stage 1 raises every later stage to at least 3, and stage 2's combo then
        // offers inputs 3 to 7, five entries.
        chooseTrigger(1, 3);
        QCOMPARE(io->row(1)->trigIn, 3);
        for (int r = 2; r < 8; ++r)
            QVERIFY(io->row(r)->trigIn >= 3);
        QCOMPARE(io->row(2)->trigStart, 3);
        QCOMPARE(io->row(2)->triggerCombo()->count(), 5);
        // Entry 2 counted from stage 3's first offered input, 3, is input 5, which stage 7 then
        // follows.
        chooseTrigger(3, 2); // input 5
        QCOMPARE(io->row(3)->trigIn, 5);
        QCOMPARE(io->row(7)->trigIn, 5);
        // Lowering stage 1 frees stage 2's range from input 0 again, but the raised input stays.
        chooseTrigger(1, 0); // back to input 0: later stages keep theirs
        QCOMPARE(io->row(2)->trigIn, 3);
        QCOMPARE(io->row(2)->trigStart, 0);
    }

    void fewerStagesDropTheirOutputs()
    {
        load(8, {0, 1, 2, 3, 4, 5, 6, 7});
        for (int k = 0; k < 8; ++k)
            QVERIFY(ticked(k, k));
        // Entry 1 is 3 stages and entry 6 is 8, so the entry plus two gives the count; outputs of
        // the removed stages become -1 and stay unticked when the stages return.
        io->stageCountCombo()->setCurrentIndex(1); // 3 stages
        QCOMPARE(io->detectNum, 3);
        for (int k = 3; k < 8; ++k)
            QCOMPARE(io->outStage[k], -1);
        QCOMPARE(io->outStage[2], 2);
        io->stageCountCombo()->setCurrentIndex(6);
        for (int k = 3; k < 8; ++k)
            QVERIFY(!ticked(k, k));
    }

    void lastOutputUnassignedIsRefused()
    {
        // The last stage, 2, is left with no output.
        load(3, {0, 1, -1});
        QVERIFY(ticked(0, 0) && ticked(1, 1));
        const WizardPara before = *gpWParaBak;
        QStringList shown;
        answerModals({true}, &shown);
        QTest::mouseClick(io->confirmButton(), Qt::LeftButton);
        QCOMPARE(shown.value(0), PanelStyle::message(Msg::NoSelectWasMadeForTheLast));
        QVERIFY(io->isVisible());
        // The refused confirm leaves the backup byte for byte as it was.
        QCOMPARE(std::memcmp(&before, gpWParaBak, sizeof(WizardPara)), 0);
    }

    void resetKeepsTriggersAndCutModes()
    {
        load(3, {0, 1, 2});
        chooseTrigger(1, 1);
        io->row(2)->cutModeCombo()->setCurrentIndex(2);
        // Reset clears only the output assignments; triggers, cut modes and the stage count stay.
        QTest::mouseClick(io->resetButton(), Qt::LeftButton);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(io->outStage[k], -1);
        QCOMPARE(io->row(1)->trigIn, 1);
        QCOMPARE(io->cutMode[2], 2);
        QCOMPARE(io->detectNum, 3);
        tick(2, 2);
        QTest::mouseClick(io->confirmButton(), Qt::LeftButton);
        QCOMPARE(gpWParaBak->ioCutMode[2], 2);
        QCOMPARE(gpWParaBak->ioTrigIn[1], 1);
        // The trigger that stage 1's choice raised for later stages is stored for stage 7 too.
        QCOMPARE(gpWParaBak->ioTrigIn[7], 1);
    }

    void storedValuesOutOfRangeAreNotIndices()
    {
        // Function entries 0 to 7 are inputs and entries from 8 on are outputs, so entry 8 is
        // output 0.
        gpWPara->ioFunction[0] = 99;
        gpWPara->ioFunction[8] = -3;
        gpWPara->ioCutMode[0] = 9;
        gpWPara->ioTrigIn[1] = -5;
        gpWPara->detectCount = 2;
        gpWPara->ioOutStage[0] = 42;
        gpWPara->ioOutStage[1] = 0;
        // A page built from these values maps an unknown function to the first name, the cut mode
        // to 0, the trigger to 0 and output stage 42 to -1.
        IOWidget page(s);
        QCOMPARE(page.inputName(0), QString("Mol op"));
        QCOMPARE(page.outputName(0), QString("Al clam"));
        QCOMPARE(page.outStage[0], -1);
        QCOMPARE(page.cutMode[0], 0);
        QCOMPARE(page.row(1)->trigIn, 0);
    }

    void boxesAreTitledByTheirOwnOutput()
    {
        // A box is named after its own output's function, not after the row's stage.
        io->outFunction[0] = 13;
        io->outFunction[1] = 9;
        io->ResetIOName();
        QCOMPARE(io->row(0)->box(0)->text(), QString("Mac mov"));
        QCOMPARE(io->row(0)->box(1)->text(), QString("Rot"));
        QCOMPARE(io->row(0)->box(2)->text(), QString("Neu A I")); // the factory wiring: output 2, function 2
    }

    void functionsScreenRetitlesThePage()
    {
        CustomIONameWidget* f = w->customIONameWidget;
        // The factory set wires input and output i to function i.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(f->inputCombo(i)->currentIndex(), i);
            QCOMPARE(f->outputCombo(i)->currentIndex(), i);
        }
        QCOMPARE(f->inputCombo(0)->currentText(), QString("Mol op"));
        QCOMPARE(f->inputCombo(5)->currentText(), QString("Mol val"));
        QCOMPARE(f->outputCombo(1)->currentText(), QString("Al thim"));
        QCOMPARE(f->inputLabel(1)->text(), QString("Input 3"));
        QCOMPARE(f->outputLabel(2)->text(), QString("Output 4"));
        f->show();
        // The functions screen opens centred on the window.
        QCOMPARE(f->pos(), QPoint((w->width() - f->width()) / 2, (w->height() - f->height()) / 2));
        f->inputCombo(2)->setCurrentIndex(5);
        f->outputCombo(0)->setCurrentIndex(13);
        // Confirm stores input 2 as function 5 and output 0 in entry 8, and the IO page takes the
        // new functions and titles.
        QTest::mouseClick(f->confirmButton(), Qt::LeftButton);
        QVERIFY(!f->isVisible());
        QVERIFY(s->isVisible());
        QCOMPARE(gpWParaBak->ioFunction[2], 5);
        QCOMPARE(gpWParaBak->ioFunction[8], 13);
        QCOMPARE(io->inFunction[2], 5);
        QCOMPARE(io->row(0)->box(0)->text(), QString("Mac mov"));
    }

    void functionOutsideTheNamesIsStoredAsZero()
    {
        CustomIONameWidget* f = w->customIONameWidget;
        // A function outside the list shows as the first entry and is stored as 0; entry 11 is
        // output 3.
        io->inFunction[3] = 40;
        io->outFunction[3] = -2;
        f->init();
        QCOMPARE(f->inputCombo(3)->currentIndex(), 0);
        f->accept();
        QCOMPARE(gpWParaBak->ioFunction[3], 0);
        QCOMPARE(gpWParaBak->ioFunction[11], 0);
        QCOMPARE(io->inputName(3), QString("Mol op"));
    }

    void traditionalChineseLabelsAreNotEmpty()
    {
        // The labels are built in the constructor, and the language is restored before the
        // compares so that a failure does not leave it changed.
        gLan = 2;
        CustomIONameWidget f(w);
        gLan = 1;
        QCOMPARE(f.inputLabel(0)->text(), QString::fromUtf8("輸入 1"));
        QCOMPARE(f.outputLabel(0)->text(), QString::fromUtf8("輸出 1"));
    }
};

QTEST_MAIN(TstIOWidget)
#include "tst_iowidget.moc"
