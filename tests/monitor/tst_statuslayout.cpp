// The top line of a camera view in the four languages: the title, the
// stage countdown and the counters (or the editor's template line) never
// overlap, whatever stage and state the title names; where the title leaves
// room they keep their places.
#include "main.h"
#include "messagetable.h"
#include "panelstyle.h"
#include "statuslayout.h"

#include <QFontMetrics>
#include <QtTest>

namespace {

// Measures text in the panel font at the given pixel size; an empty string counts as zero wide, so
// a missing countdown takes no room in the checks below.
int width(const QString& text, int pixels)
{
    return text.isEmpty() ? 0 : QFontMetrics(PanelStyle::font(pixels)).horizontalAdvance(text);
}

} // namespace

class TstStatusLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fillMessageTable(); }
    // Resets the language to index 1 (English in the row names) so a language set by one test does
    // not carry into the next.
    void cleanup() { gLan = 1; }

    // Eight rows: each of the four languages, indexed 0 to 3 as gLan expects, both with the
    // counters and with the editor's template line.
    void textsDoNotOverlap_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("editor");
        const char* names[] = {"Simplified Chinese", "English", "Traditional Chinese", "Japanese"};
        for (int lan = 0; lan < 4; ++lan)
            for (bool editor : {false, true})
                QTest::addRow("%s%s", names[lan], editor ? ", editor" : "") << lan << editor;
    }
    void textsDoNotOverlap()
    {
        QFETCH(int, language);
        QFETCH(bool, editor);
        gLan = language;
        QStringList stages;
        for (int s = 0; s < 2; ++s)
            stages << PanelStyle::message(msgAt(Msg::Prod, s));
        // Two product stages and four left-product stages, five states and two countdowns give 6 ×
        // 5 × 2 = 60 title combinations per row.
        for (int s = 0; s < 4; ++s)
            stages << PanelStyle::message(msgAt(Msg::LeftProd, s));
        const QStringList states{PanelStyle::message(Msg::Resampling), PanelStyle::message(Msg::Stopping),
                                 PanelStyle::message(Msg::Detecting), PanelStyle::message(Msg::Detected),
                                 PanelStyle::message(Msg::Waiting)};
        // The editor's line uses counts of 100; the counters use five-digit counts and a two-digit
        // rate, so the third text is checked at a large width.
        const QString third = editor ? PanelStyle::message(Msg::Templates).arg(100).arg(100).arg(QString())
                                     : PanelStyle::message(Msg::NGTotalFPS).arg(99999).arg(99999).arg(25);
        const int thirdX = editor ? StatusLayout::kTemplatesX : StatusLayout::kCountersX;
        for (const QString& stage : stages)
            for (const QString& state : states)
                for (const QString& countdown : {QString(), QStringLiteral("9.95")}) {
                    // Camera 8 stands in the title with each stage and state, so the title's width
                    // varies with the language's wording.
                    const QString title = PanelStyle::message(Msg::Cam).arg(8).arg(stage, state);
                    const StatusLayout::Places at = StatusLayout::places(title, countdown, thirdX);
                    const QString what = QString("%1 | %2 | %3").arg(title, countdown, third);
                    const int titleEnd = at.title + width(title, StatusLayout::kTitlePixels);
                    const int countdownEnd = at.countdown + width(countdown, StatusLayout::kCountdownPixels);
                    // The title never moves; the countdown must clear the title by the gap, and
                    // the third text must clear both and end within the 1920-pixel line.
                    QVERIFY2(at.title == StatusLayout::kTitleX, qPrintable(what));
                    if (!countdown.isEmpty()) {
                        QVERIFY2(at.countdown >= titleEnd + StatusLayout::kGap, qPrintable(what));
                        QVERIFY2(at.third >= countdownEnd + StatusLayout::kGap, qPrintable(what));
                    }
                    QVERIFY2(at.third >= titleEnd + StatusLayout::kGap, qPrintable(what));
                    QVERIFY2(at.third + width(third, StatusLayout::kThirdPixels) <= 1920, qPrintable(what));
                    // Texts that have room keep their places.
                    if (titleEnd + StatusLayout::kGap <= StatusLayout::kCountdownX)
                        QCOMPARE(at.countdown, StatusLayout::kCountdownX);
                }
    }

    // The title the operator saw overdrawn: "カメラ1 製品検出 再サンプリング"
    // with the product stage's countdown running.
    void resamplingTitleKeepsTheCountdownClear()
    {
        gLan = 3;
        const QString title = PanelStyle::message(Msg::Cam).arg(1).arg(PanelStyle::message(Msg::Prod),
                                                                       PanelStyle::message(Msg::Resampling));
        QVERIFY(title.contains(QString::fromUtf8("再サンプリング")));
        // Confirms that this title really reaches past the countdown's usual place, so the next
        // checks prove the countdown was pushed right rather than left where it was.
        QVERIFY(StatusLayout::kTitleX + width(title, StatusLayout::kTitlePixels) > StatusLayout::kCountdownX);
        const StatusLayout::Places at = StatusLayout::places(title, "2.5", StatusLayout::kCountersX);
        QVERIFY(at.countdown > StatusLayout::kCountdownX);
        QVERIFY(at.countdown >= StatusLayout::kTitleX + width(title, StatusLayout::kTitlePixels) + StatusLayout::kGap);
    }
};

QTEST_MAIN(TstStatusLayout)
#include "tst_statuslayout.moc"
