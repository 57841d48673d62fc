// The holds of every moment of the cycle, by mode and stage kind, without a
// window: what the board is told, in which order, and when it is published.
#include "holddecision.h"
#include "wizardpara.h"

#include <QMap>
#include <QtTest>

// Registering the enum lets the data table hold a HoldMoment in its column and lets QFETCH read it
// back in holds().
Q_DECLARE_METATYPE(HoldMoment)

namespace {

// Settings of a row: "name=value" separated by blanks, on a record with
// every setting 0 (level outputs, no pre-cut).
WizardPara settings(const QString& text)
{
    WizardPara p;
    // Maps each setting name a row may use to the address of its field in p, so a word of the
    // row's text writes straight into the record. Only these seven names are accepted.
    const QMap<QString, int32_t*> fields{
        {"isOutPulse", &p.isOutPulse},
        {"isThimblePulse", &p.isThimblePulse},
        {"isNoThimbleInProduct", &p.isNoThimbleInProduct},
        {"preCutTime", &p.preCutTime},
        {"isCutCloseOnAlarm", &p.isCutCloseOnAlarm},
        {"isCutThimbleOnAlarm", &p.isCutThimbleOnAlarm},
        {"isCutThimbleOnClamp", &p.isCutThimbleOnClamp},
    };
    // Each blank-separated word must split at '=' into exactly two parts with a known name.
    // Anything else stops the whole run through qFatal rather than leaving the setting at 0
    // unnoticed. A value that is not a number still reads as 0 through toInt().
    for (const QString& kv : text.split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = kv.split('=');
        if (parts.size() != 2 || !fields.contains(parts[0]))
            qFatal("bad setting %s", qPrintable(kv));
        *fields[parts[0]] = parts[1].toInt();
    }
    // For example, "preCutTime=5 isOutPulse=1" gives a record with preCutTime 5 and isOutPulse 1,
    // and every other setting as the default record has it.
    return p;
}

// "out=value ..." in the order set, "flush" where the word is published,
// "then" before the follow-up outputs.
QString describe(const HoldDecision& d)
{
    // Outputs are printed in the order the decision lists them, so the expected strings check the
    // order of writes as well as their values.
    QStringList words;
    for (const auto& o : d.now)
        words << QString("%1=%2").arg(o.first).arg(o.second);
    if (d.flushNow)
        words << "flush";
    // The "then" part appears when there is a follow-up output or a follow-up flush. A follow-up
    // flush with no outputs reads "then flush", and a decision that sets and publishes nothing
    // reads as the empty string.
    if (!d.followUp.isEmpty() || d.flushFollowUp) {
        words << "then";
        for (const auto& o : d.followUp)
            words << QString("%1=%2").arg(o.first).arg(o.second);
        if (d.flushFollowUp)
            words << "flush";
    }
    // For example, now {(0,0)} with flushNow, then followUp {(1,1)} with flushFollowUp, joins to
    // "0=0 flush then 1=1 flush".
    return words.join(' ');
}

} // namespace

// Checks decideHolds in two ways: against a table of single cases written as describe() strings,
// and with a sweep over every mode and moment that guards the clamp release.
class TstHoldDecision : public QObject {
    Q_OBJECT

private slots:
    void holds_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<HoldMoment>("moment");
        // The rows use 0 for a product stage and 1 for a mould stage.
        QTest::addColumn<int>("kind");
        // The number of re-detections still left for the stage; 0 means the current one is the
        // last.
        QTest::addColumn<int>("recheckLeft");
        // ng, productDue, retraining, door, ch=<channel bits>
        QTest::addColumn<QString>("facts");
        QTest::addColumn<QString>("want");

        const auto start = HoldMoment::CycleStart;
        // Output 0 is the clamp and output 1 the ejector, as the row names pair them. The
        // productDue fact is what adds the ejector hold to the clamp's.
        QTest::newRow("start: clamp and ejector held") << "" << start << 0 << 0 << "productDue" << "0=1 1=1 flush";
        QTest::newRow("start: no product stage, clamp only") << "" << start << 0 << 0 << "" << "0=1 flush";
        QTest::newRow("start: pre-cut leaves the clamp to its time") << "preCutTime=5" << start << 0 << 0 << "productDue" << "1=1 flush";
        QTest::newRow("start: clamp cut on alarm only") << "isCutCloseOnAlarm=1" << start << 0 << 0 << "productDue" << "1=1 flush";
        // Under an ejector pulse the ejector is set to 0 at the start, and so is each of the
        // channel outputs 4 to 7.
        QTest::newRow("start: ejector pulse clears the channels") << "isThimblePulse=1" << start << 0 << 0 << "productDue"
                                                                  << "0=1 1=0 4=0 5=0 6=0 7=0 flush";
        QTest::newRow("start: ejector cut on alarm") << "isCutThimbleOnAlarm=1" << start << 0 << 0 << "productDue"
                                                     << "0=1 1=0 4=0 5=0 6=0 7=0 flush";
        QTest::newRow("start: no ejector in product") << "isNoThimbleInProduct=1" << start << 0 << 0 << "productDue" << "0=1 flush";
        // An empty expectation means the decision sets no output and does not publish.
        QTest::newRow("start: pulse outputs hold nothing") << "isOutPulse=1" << start << 0 << 0 << "productDue" << "";

        const auto rearm = HoldMoment::MouldRearm;
        QTest::newRow("rearm: clamp held") << "" << rearm << 1 << 0 << "" << "0=1 flush";
        // A lone "flush" publishes the word without touching any output: pre-cut leaves the clamp
        // to its own timing.
        QTest::newRow("rearm: pre-cut") << "preCutTime=5" << rearm << 1 << 0 << "" << "flush";
        QTest::newRow("rearm: pulse") << "isOutPulse=1" << rearm << 1 << 0 << "" << "";

        const auto recheck = HoldMoment::Recheck;
        QTest::newRow("recheck mould: clamp held") << "" << recheck << 1 << 1 << "" << "0=1 flush";
        QTest::newRow("recheck mould: pre-cut with re-detections left") << "preCutTime=5" << recheck << 1 << 1 << "" << "flush";
        // With no re-detection left, the clamp is held even under pre-cut, unlike the row above
        // with one left.
        QTest::newRow("recheck mould: pre-cut, last re-detection") << "preCutTime=5" << recheck << 1 << 0 << "" << "0=1 flush";
        QTest::newRow("recheck product") << "" << recheck << 0 << 0 << "" << "flush";

        const auto cam = HoldMoment::CameraNG;
        QTest::newRow("camera NG product: holds and alarm") << "" << cam << 0 << 0 << "" << "1=1 0=1 2=1 flush";
        QTest::newRow("camera NG product: re-detection left") << "" << cam << 0 << 1 << "" << "1=1 0=1 flush";
        QTest::newRow("camera NG product: pre-cut") << "preCutTime=5" << cam << 0 << 0 << "" << "1=1 2=1 flush";
        QTest::newRow("camera NG product: ejector pulse") << "isThimblePulse=1" << cam << 0 << 0 << "" << "flush";
        QTest::newRow("camera NG product: no ejector") << "isNoThimbleInProduct=1" << cam << 0 << 0 << "" << "2=1 flush";
        QTest::newRow("camera NG mould: final") << "" << cam << 1 << 0 << "" << "0=1 2=1 flush";
        QTest::newRow("camera NG mould: re-detections left") << "" << cam << 1 << 2 << "" << "0=1 flush";
        QTest::newRow("camera NG mould: pre-cut, re-detections left") << "preCutTime=5" << cam << 1 << 2 << "" << "flush";
        QTest::newRow("camera NG mould: pre-cut, final") << "preCutTime=5" << cam << 1 << 0 << "" << "0=1 2=1 flush";
        QTest::newRow("camera NG: pulse outputs wait for the verdict") << "isOutPulse=1" << cam << 1 << 0 << "" << "flush";

        const auto verdict = HoldMoment::Verdict;
        // With pulse outputs the verdict writes outputs 0, 1 and 2 together. OK gives 0, 1, 0 and
        // NG gives 1, 0, 1.
        QTest::newRow("verdict pulse OK") << "isOutPulse=1" << verdict << 1 << 0 << "" << "0=0 1=1 2=0 flush";
        QTest::newRow("verdict pulse NG") << "isOutPulse=1" << verdict << 1 << 0 << "ng" << "0=1 1=0 2=1 flush";
        QTest::newRow("verdict level NG keeps the holds") << "" << verdict << 1 << 0 << "ng" << "";
        QTest::newRow("verdict mould OK releases the clamp") << "" << verdict << 1 << 0 << "" << "0=0 flush";
        QTest::newRow("verdict mould OK while retraining") << "" << verdict << 1 << 0 << "retraining" << "flush";
        // The clamp release is published first, and only then is the ejector held, in a second
        // published step.
        QTest::newRow("verdict mould OK, ejector held on clamp") << "isCutThimbleOnClamp=1" << verdict << 1 << 0 << "productDue"
                                                                << "0=0 flush then 1=1 flush";
        QTest::newRow("verdict mould OK, ejector on clamp, no product stage") << "isCutThimbleOnClamp=1" << verdict << 1 << 0 << ""
                                                                             << "0=0 flush";
        QTest::newRow("verdict mould OK, ejector on clamp, ejector pulse") << "isCutThimbleOnClamp=1 isThimblePulse=1" << verdict << 1
                                                                          << 0 << "productDue" << "0=0 flush";
        QTest::newRow("verdict product OK releases the ejector") << "" << verdict << 0 << 0 << "" << "1=0 flush";
        QTest::newRow("verdict product OK, no ejector") << "isNoThimbleInProduct=1" << verdict << 0 << 0 << "" << "flush";
        // ch=5 has bits 0 and 2 set, which give outputs 4 and 6 in the follow-up before the
        // ejector. The ch=2 row below gives output 5, so channel bit i drives output 4 + i.
        QTest::newRow("verdict product NG, ejector pulse, N1 and N3") << "isThimblePulse=1" << verdict << 0 << 0 << "ng ch=5"
                                                                      << "then 4=1 6=1 1=1 flush";
        QTest::newRow("verdict product NG, ejector pulse, no ejector") << "isThimblePulse=1 isNoThimbleInProduct=1" << verdict << 0
                                                                       << 0 << "ng" << "then flush";
        QTest::newRow("verdict product NG, both pulses") << "isOutPulse=1 isThimblePulse=1" << verdict << 0 << 0 << "ng ch=2"
                                                         << "0=1 1=0 2=1 flush then 5=1 1=1 flush";

        QTest::newRow("alarm entered by the door") << "" << HoldMoment::AlarmEntry << 1 << 0 << "door" << "0=1 flush";
        QTest::newRow("alarm entered") << "" << HoldMoment::AlarmEntry << 1 << 0 << "" << "";
        QTest::newRow("lift product alarm") << "" << HoldMoment::AlarmLift << 0 << 0 << "" << "2=0 1=0 flush";
        QTest::newRow("lift mould alarm restarts instead") << "" << HoldMoment::AlarmLift << 1 << 0 << "" << "";
        QTest::newRow("lift under ejector pulse restarts instead") << "isThimblePulse=1" << HoldMoment::AlarmLift << 0 << 0 << ""
                                                                   << "";
        QTest::newRow("snapshot alarm product") << "" << HoldMoment::SnapshotAlarm << 0 << 0 << "" << "0=1 1=1 flush";
        QTest::newRow("snapshot alarm mould") << "" << HoldMoment::SnapshotAlarm << 1 << 0 << "" << "0=1 flush";
        QTest::newRow("snapshot alarm, ejector pulse") << "isThimblePulse=1" << HoldMoment::SnapshotAlarm << 0 << 0 << ""
                                                       << "0=1 flush";
        QTest::newRow("snapshot alarm, pulse outputs") << "isOutPulse=1" << HoldMoment::SnapshotAlarm << 0 << 0 << "" << "flush";

        // The mould reopened while the NG alarm lasts: the ejector and the
        // channels stay as the alarm left them; the clamp stays held.
        const auto inAlarm = HoldMoment::OpeningInAlarm;
        // No flush in any of these expectations: at this moment the outputs are set but the word
        // is not published.
        QTest::newRow("opening in alarm: clamp only") << "" << inAlarm << 0 << 0 << "productDue" << "0=1";
        QTest::newRow("opening in alarm: ejector pulse leaves the channels") << "isThimblePulse=1" << inAlarm << 0 << 0
                                                                             << "productDue" << "0=1";
        QTest::newRow("opening in alarm: ejector cut on alarm") << "isCutThimbleOnAlarm=1" << inAlarm << 0 << 0
                                                                << "productDue" << "0=1";
        QTest::newRow("opening in alarm: pre-cut") << "preCutTime=5" << inAlarm << 0 << 0 << "productDue" << "";
        QTest::newRow("opening in alarm: pulse outputs") << "isOutPulse=1" << inAlarm << 0 << 0 << "productDue" << "";
    }
    void holds()
    {
        QFETCH(QString, settings);
        QFETCH(HoldMoment, moment);
        QFETCH(int, kind);
        QFETCH(int, recheckLeft);
        QFETCH(QString, facts);
        QFETCH(QString, want);
        HoldCase c;
        c.moment = moment;
        c.kind = kind;
        c.recheckLeft = recheckLeft;
        // Each fact word sets one flag of the case, and ch= sets the channel bits. An unknown word
        // fails only this row.
        for (const QString& f : facts.split(' ', Qt::SkipEmptyParts)) {
            if (f == "ng")
                c.ng = true;
            else if (f == "productDue")
                c.productDue = true;
            else if (f == "retraining")
                c.retraining = true;
            else if (f == "door")
                c.door = true;
            else if (f.startsWith("ch="))
                c.channels = f.mid(3).toInt();
            else
                QFAIL(qPrintable("unknown fact " + f));
        }
        // The global qualifier is needed because the QString fetched above, also named settings,
        // hides the namespace's function.
        QCOMPARE(describe(decideHolds(c, ::settings(settings))), want);
    }

    // The clamp is never released but by an OK verdict of a mould stage:
    // every other moment, in every mode, leaves it held or untouched.
    void onlyAMouldOKReleasesTheClamp()
    {
        // Each mode is the default record with at most one setting changed, except that every mode
        // parsed here is handed straight to decideHolds.
        const QStringList modes{"", "preCutTime=5", "isCutCloseOnAlarm=1", "isThimblePulse=1", "isNoThimbleInProduct=1",
                                "isCutThimbleOnAlarm=1", "isCutThimbleOnClamp=1"};
        const HoldMoment moments[] = {HoldMoment::CycleStart, HoldMoment::MouldRearm, HoldMoment::Recheck,
                                      HoldMoment::CameraNG,   HoldMoment::Verdict,    HoldMoment::AlarmEntry,
                                      HoldMoment::AlarmLift,  HoldMoment::SnapshotAlarm, HoldMoment::OpeningInAlarm};
        // 7 modes, 9 moments, 2 kinds, 2 verdicts and 3 re-detection counts give 756 decisions.
        // Each one has productDue and door set, so every hold that depends on them is in play.
        for (const QString& mode : modes) {
            const WizardPara p = settings(mode);
            for (HoldMoment m : moments)
                for (int kind = 0; kind < 2; ++kind)
                    for (int ng = 0; ng < 2; ++ng)
                        for (int left = 0; left < 3; ++left) {
                            HoldCase c;
                            c.moment = m;
                            c.kind = kind;
                            c.ng = ng;
                            c.recheckLeft = left;
                            c.productDue = true;
                            c.door = true;
                            const HoldDecision d = decideHolds(c, p);
                            // A release is output 0 set to 0, looked for in the immediate outputs
                            // and the follow-up alike.
                            const bool release = (d.now + d.followUp).contains(qMakePair(0, 0));
                            // The only case allowed to release is the verdict of a mould stage
                            // that is not NG, whatever the mode or re-detections left.
                            const bool allowed = m == HoldMoment::Verdict && kind == 1 && !ng;
                            QVERIFY2(!release || allowed,
                                     qPrintable(QString("mode '%1' moment %2 kind %3 ng %4 left %5: %6")
                                                    .arg(mode).arg(int(m)).arg(kind).arg(ng).arg(left).arg(describe(d))));
                        }
        }
    }
};

// The test gets a main with a QCoreApplication and no GUI application, so it runs without a
// display.
QTEST_GUILESS_MAIN(TstHoldDecision)
#include "tst_holddecision.moc"
