// The port's output word, input edges and the opening safety door, without a board.
#include "comlink.h"
#include "controlport.h"
#include "main.h"
#include "wizardpara.h"

#include <QtTest>

// Each test gets a fresh ControlPort and WizardPara from init. Tests steer the port only through
// globals: output polarity, mirror, machine mode and third-input source in gpWPara, and the input
// word in gDataIn. They then check dataOut, IOState, gDataOut and gisSafeDoorOpen.
class TstControlPort : public QObject {
    Q_OBJECT

    ControlPort* port = nullptr;

    // Bit n of the word is input n, so 0x003 makes inputs 0 and 1 active. The word is written
    // under pMutexIO.
    void setInputs(int word)
    {
        QMutexLocker lock(pMutexIO);
        gDataIn = word;
    }

private slots:
    void initTestCase()
    {
        // Created once, before any port exists, and kept for the whole run because setInputs locks
        // it in every test.
        pMutexIO = new QMutex;
        // Of this process alone (the port locks the name before it opens).
        qputenv("MOULDPANEL_SERIAL", "/nonexistent/ttyIO-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    void init()
    {
        gpWPara = new WizardPara;
        gDataIn = 0;
        gDataOut = 0;
        gisSafeDoorOpen = false;
        // Built after the globals are zeroed because construction already flushes the port's reset
        // word into gDataOut, as flushAnnouncesChangesOnce shows with an inverted alarm.
        port = new ControlPort;
    }
    void cleanup()
    {
        // The port goes first, then the settings it was built with.
        delete port;
        delete gpWPara;
        gpWPara = nullptr;
    }

    // Calls form a flat list. A value that is not -1, -2 or -4 is an output number followed by its
    // on/off value, so {9, 1, -3, 1} sets outputs 9 and -3. The expected word is each output's
    // level after its polarity. In the row with channels 4..7 inverted, the reset gives 0x0F0 and
    // switching 5 on clears bit 5, leaving 0x0D0. In these rows mirror 2 copies output 1's level
    // onto output 3 and mirror 3 copies output 2's.
    void outputWord_data()
    {
        QTest::addColumn<QVector<int>>("polarity"); // outputs 0..8
        QTest::addColumn<int>("mirror");
        // pairs: output, on; -1 = reset all; -2 / -4 = keep the clamp held / no longer
        QTest::addColumn<QVector<int>>("calls");
        QTest::addColumn<int>("word");
        const QVector<int> plain(9, 0);
        QVector<int> alarmInverted = plain;
        alarmInverted[2] = 1;
        QVector<int> clampInverted = plain;
        clampInverted[0] = 1;
        QVector<int> channelsInverted = plain;
        for (int i = 4; i < 8; ++i)
            channelsInverted[i] = 1;

        QTest::newRow("clamp and ejector hold") << plain << 0 << QVector<int>{0, 1, 1, 1} << 0x003;
        QTest::newRow("alarm with polarity 1 clears bit 2") << alarmInverted << 0 << QVector<int>{-1, 2, 1} << 0x000;
        QTest::newRow("alarm off with polarity 1 sets bit 2") << alarmInverted << 0 << QVector<int>{2, 1, 2, 0} << 0x004;
        QTest::newRow("reset with polarity 0 clears 0..8") << plain << 0 << QVector<int>{0, 1, 8, 1, -1} << 0x000;
        QTest::newRow("reset with inverted clamp leaves bit 0") << clampInverted << 0 << QVector<int>{-1} << 0x001;
        QTest::newRow("standard mode's channel polarity") << channelsInverted << 0 << QVector<int>{-1, 5, 1} << 0x0D0;
        QTest::newRow("mirror 2: ejector also on output 3") << plain << 2 << QVector<int>{1, 1} << 0x00A;
        QTest::newRow("mirror 2: ejector off clears 3") << plain << 2 << QVector<int>{3, 1, 1, 1, 1, 0} << 0x000;
        QTest::newRow("mirror 0: output 3 untouched") << plain << 0 << QVector<int>{3, 1, 1, 0} << 0x008;
        QTest::newRow("mirror copies the electrical level") << alarmInverted << 3 << QVector<int>{-1, 2, 1} << 0x000;
        QTest::newRow("mirror of inverted alarm, alarm off") << alarmInverted << 3 << QVector<int>{2, 0} << 0x00C;
        QTest::newRow("ninth output") << plain << 0 << QVector<int>{8, 1} << 0x100;
        QTest::newRow("outputs beyond 8 ignored") << plain << 0 << QVector<int>{9, 1, -3, 1} << 0x000;
        QTest::newRow("keeping the clamp held sets it") << plain << 0 << QVector<int>{-2} << 0x001;
        QTest::newRow("a kept clamp outlives its release and a reset") << plain << 0 << QVector<int>{-2, 0, 0, 1, 1, -1} << 0x001;
        QTest::newRow("a kept clamp by its polarity") << clampInverted << 0 << QVector<int>{-2, 0, 0} << 0x000;
        QTest::newRow("no longer kept, the clamp is released") << plain << 0 << QVector<int>{-2, -4, 0, 0} << 0x000;
        QTest::newRow("keeping holds the clamp alone") << plain << 0 << QVector<int>{-2, 1, 1, 1, 0} << 0x001;
    }
    void outputWord()
    {
        QFETCH(QVector<int>, polarity);
        QFETCH(int, mirror);
        QFETCH(QVector<int>, calls);
        QFETCH(int, word);
        std::copy(polarity.begin(), polarity.end(), gpWPara->outPolarity);
        gpWPara->mirrorOutput = mirror;
        // Zeroed so that rows without a reset depend only on their own calls and not on the
        // constructor's reset word.
        port->dataOut = 0;
        for (int i = 0; i < calls.size(); ++i) {
            if (calls[i] == -1) {
                port->IOResetAllOut();
                continue;
            }
            if (calls[i] == -2 || calls[i] == -4) {
                port->keepClampHeld(calls[i] == -2);
                continue;
            }
            // Consumes the output and its value, which is why i is stepped once more.
            port->IOSetOut(calls[i], calls[i + 1]);
            ++i;
        }
        QCOMPARE(port->dataOut, word);
        // IOState(1, n) reads bit n of the output word; type 0 reads inputs, as inputEdges uses.
        for (int bit = 0; bit < 9; ++bit)
            QCOMPARE(port->IOState(1, bit), (word >> bit) & 1);
        // Only the flush copies dataOut into gDataOut, so the comparison before it checks the
        // port's own word.
        port->IOFlashOut();
        QCOMPARE(gDataOut, word);
    }

    // Flushes announce a changed word once; the first flush of a port whose
    // reset word is 0 announces nothing.
    void flushAnnouncesChangesOnce()
    {
        QSignalSpy changes(port, &ControlPort::sigIOChange);
        port->IOFlashOut();
        QCOMPARE(changes.count(), 0);
        port->IOSetOut(0, 1);
        port->IOFlashOut();
        port->IOFlashOut();
        // The second flush of the unchanged 0x001 word adds no signal.
        QCOMPARE(changes.count(), 1);
        port->IOSetOut(0, 0);
        port->IOFlashOut();
        QCOMPARE(changes.count(), 2);
        QCOMPARE(gDataOut, 0);

        // Rebuilt with the alarm inverted: no IOFlashOut is called, so the new reset word reaches
        // gDataOut during construction.
        delete port;
        gpWPara->outPolarity[2] = 1;
        port = new ControlPort;
        QCOMPARE(gDataOut, 0x004); // the inverted alarm output rests high
    }

    void inputEdges()
    {
        setInputs(0x001);
        // A 1 comes only from the first call that sees the input turn active. The repeated call
        // and the later inactive word both give 0, while IOState(0, 0) follows the level.
        QCOMPARE(port->IOInTrigger(0), 1);
        QCOMPARE(port->IOInTrigger(0), 0);
        QCOMPARE(port->IOState(0, 0), 1);
        setInputs(0x000);
        QCOMPARE(port->IOInTrigger(0), 0);
        QCOMPARE(port->IOState(0, 0), 0);
        setInputs(0x001);
        QCOMPARE(port->IOInTrigger(0), 1);
        // Inputs 8 and 9 travel in the word but are not cycle inputs.
        setInputs(0x300);
        QCOMPARE(port->IOInTrigger(8), 0);
        QCOMPARE(port->IOState(0, 9), 1);
    }

    // Forgotten inputs that are active report a new edge once; an inactive
    // one keeps its state, so the door that opened meanwhile still acts.
    void forgottenInputs()
    {
        // Bit 1 is the door, so its drop in 0x009 is the falling edge that later sets
        // gisSafeDoorOpen.
        setInputs(0x00B); // mould open, door shut, input 3
        for (int j = 0; j < 8; ++j)
            port->IOInTrigger(j);
        setInputs(0x009); // the door opens
        // The mask 0x00F covers inputs 0..3. Inputs 0 and 3 are active and edge again. Input 1
        // kept its active state, so its trigger sees it fall and opens the door. Input 2 stays
        // silent.
        port->forgetInputs(0x00F);
        QCOMPARE(port->IOInTrigger(0), 1);
        QCOMPARE(port->IOInTrigger(0), 0);
        QCOMPARE(port->IOInTrigger(1), 0);
        QVERIFY(gisSafeDoorOpen);
        QCOMPARE(port->IOInTrigger(2), 0);
        QCOMPARE(port->IOInTrigger(3), 1);
        // Only the inputs asked for.
        port->forgetInputs(0x001);
        QCOMPARE(port->IOInTrigger(3), 0);
        QCOMPARE(port->IOInTrigger(0), 1);
        // Without a poller the words are taken as they are.
        QVERIFY(port->inputsRead());
    }

    // Source 0 reads input 3 itself. In these rows source s makes input 3 follow input s-1. So
    // with source 2 and word 0x00D, bit 3 is set but bit 1 is clear, and input 3 reads 0.
    void thirdInputSource_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("in3");
        QTest::newRow("none: input 3 itself") << 0 << 0x008 << 1;
        QTest::newRow("none: input 3 off") << 0 << 0x007 << 0;
        QTest::newRow("input 0") << 1 << 0x001 << 1;
        QTest::newRow("input 1") << 2 << 0x002 << 1;
        QTest::newRow("input 1 off hides input 3") << 2 << 0x00D << 0;
        QTest::newRow("input 2") << 3 << 0x004 << 1;
    }
    void thirdInputSource()
    {
        QFETCH(int, source);
        QFETCH(int, word);
        QFETCH(int, in3);
        gpWPara->in3Source = source;
        setInputs(word);
        QCOMPARE(port->IOInTrigger(3), in3);
        QCOMPARE(port->IOState(0, 3), in3);
    }

    // Only machine mode 0 acts on the door. Modes 1 and 2 leave the flag clear and dataOut as it
    // was before.
    void doorOpening_data()
    {
        QTest::addColumn<int>("machineMode");
        QTest::addColumn<int>("alarmPolarity");
        QTest::addColumn<bool>("alarmOn");
        QTest::addColumn<bool>("acts");
        QTest::newRow("mode 0, alarm on") << 0 << 0 << true << true;
        QTest::newRow("mode 0, alarm off") << 0 << 0 << false << true;
        QTest::newRow("mode 0, inverted alarm on") << 0 << 1 << true << true;
        QTest::newRow("mode 1") << 1 << 0 << true << false;
        QTest::newRow("mode 2") << 2 << 0 << true << false;
    }
    // The safety door going open switches the alarm off (in the standard
    // machine mode), whatever the alarm output's polarity.
    void doorOpening()
    {
        QFETCH(int, machineMode);
        QFETCH(int, alarmPolarity);
        QFETCH(bool, alarmOn);
        QFETCH(bool, acts);
        gpWPara->machineMode = machineMode;
        gpWPara->outPolarity[2] = alarmPolarity;
        port->IOResetAllOut();
        port->IOSetOut(0, 1);
        port->IOSetOut(2, alarmOn);
        port->IOFlashOut();
        // Taken after the flush, so the inactive modes can be checked against an unchanged word.
        const int before = port->dataOut;

        // 0x003 has the mould open (bit 0) and the door shut (bit 1). The next word, 0x001, drops
        // only bit 1.
        setInputs(0x003);
        for (int j = 0; j < 8; ++j)
            port->IOInTrigger(j);
        QVERIFY(!gisSafeDoorOpen);
        setInputs(0x001); // door opens, mould still open
        for (int j = 0; j < 8; ++j)
            port->IOInTrigger(j);
        QCOMPARE(gisSafeDoorOpen, acts);
        // The off level equals the polarity: with polarity 1 the off alarm drives its line high.
        const int alarmOffLevel = alarmPolarity ? 1 : 0;
        if (acts) {
            QCOMPARE(port->IOState(1, 2), alarmOffLevel);
            QCOMPARE(port->IOState(1, 0), 1); // the clamp hold stays
            // No IOFlashOut follows the door edge, so the door handling itself must have flushed
            // dataOut.
            QCOMPARE(gDataOut, port->dataOut);
        } else {
            QCOMPARE(port->dataOut, before);
        }
        // Only the falling edge acts.
        gisSafeDoorOpen = false;
        // Input 1 is still inactive, so this pass finds no new falling edge and the cleared flag
        // stays cleared.
        for (int j = 0; j < 8; ++j)
            port->IOInTrigger(j);
        QVERIFY(!gisSafeDoorOpen);
    }

    // In the plain row, 0x007 is the clamp and alarm the safe word adds plus the ejector set by
    // the test. Inverting the clamp or alarm clears its bit: 0x006 or 0x003. Mirror 3 copies the
    // alarm's level to bit 3, giving 0x00F.
    void safeWordHoldsAndAlarms_data()
    {
        QTest::addColumn<int>("clampPolarity");
        QTest::addColumn<int>("alarmPolarity");
        QTest::addColumn<int>("mirror");
        QTest::addColumn<int>("word");
        QTest::newRow("plain") << 0 << 0 << 0 << 0x007; // from ejector on
        QTest::newRow("inverted alarm") << 0 << 1 << 0 << 0x003;
        QTest::newRow("inverted clamp") << 1 << 0 << 0 << 0x006;
        QTest::newRow("alarm mirrored on 3") << 0 << 0 << 3 << 0x00F;
    }
    void safeWordHoldsAndAlarms()
    {
        QFETCH(int, clampPolarity);
        QFETCH(int, alarmPolarity);
        QFETCH(int, mirror);
        QFETCH(int, word);
        gpWPara->outPolarity[0] = clampPolarity;
        gpWPara->outPolarity[2] = alarmPolarity;
        gpWPara->mirrorOutput = mirror;
        port->IOResetAllOut();
        port->IOSetOut(1, 1);
        QCOMPARE(port->safeWord(), word);
    }
};

QTEST_GUILESS_MAIN(TstControlPort)
#include "tst_controlport.moc"
