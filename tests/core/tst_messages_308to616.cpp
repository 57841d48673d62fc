#include "ionames.h"
#include "main.h"
#include "messagetable.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <iterator>

namespace {

constexpr int kFirst = 308;
constexpr int kLast = 616;

bool isFilled(int n)
{
    return n != 321 && n != 322 && !(n >= 530 && n <= 539) && n != 578;
}

QString text(int n, int lan)
{
    return gaLanStr[n * 4 + lan];
}

QStringList placeholders(const QString& s)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression("%[1-6]").globalMatch(s);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

int lineBreaks(const QString& s)
{
    return s.count(QLatin1Char('\n'));
}

int leadingBlanks(const QString& s)
{
    int i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

} // namespace

class TstMessages308to616 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillMessageTable();
    }

    void filled_data()
    {
        QTest::addColumn<int>("n");
        for (int n = kFirst; n <= kLast; ++n)
            if (isFilled(n))
                QTest::addRow("%d", n) << n;
    }

    // A translation must neither drop nor invent a placeholder: QString::arg
    // would then put a value in the wrong place or warn at run time.
    void filled()
    {
        QFETCH(int, n);
        const QString en = text(n, 1);
        for (int lan = 0; lan < 4; ++lan) {
            const QString s = text(n, lan);
            QVERIFY2(!s.isEmpty(), qPrintable(QString("language %1").arg(lan)));
            QCOMPARE(placeholders(s), placeholders(en));
            // Record texts and IO item labels are concatenated or aligned by
            // their leading blanks.
            QCOMPARE(leadingBlanks(s), leadingBlanks(en));
        }
        // No stray ideographs or typographic quotes inside English texts.
        for (QChar c : en)
            QVERIFY2(!(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) && c != QChar(0x201D) && c != QChar(0x201C),
                     qPrintable(en));
        // Every break of the English text is a break in the other languages
        // (the three texts taken over as they stand excepted).
        if (n != 357 && n != 360 && n != 370) {
            QCOMPARE(lineBreaks(text(n, 0)), lineBreaks(en));
            QCOMPARE(lineBreaks(text(n, 2)), lineBreaks(en));
            QCOMPARE(lineBreaks(text(n, 3)), lineBreaks(en));
        }
    }

    // The gaps of this range stay empty (past it, tst_messages_617on checks
    // that nothing follows the panel's own messages).
    void unfilledAreEmpty()
    {
        for (int n = kFirst; n <= kLast; ++n) {
            if (isFilled(n))
                continue;
            for (int lan = 0; lan < 4; ++lan)
                QVERIFY2(text(n, lan).isEmpty(), qPrintable(QString("message %1 language %2").arg(n).arg(lan)));
        }
    }

    void fixedTexts()
    {
        QCOMPARE(text(317, 0), QString::fromUtf8("简体中文"));
        QCOMPARE(text(317, 1), QString::fromUtf8("English"));
        QCOMPARE(text(317, 2), QString::fromUtf8("繁體中文"));
        QCOMPARE(text(317, 3), QString::fromUtf8("日文"));
        QCOMPARE(text(357, 3), QString::fromUtf8("パスワードが間違っています。\n再入力してください！"));
        QCOMPARE(text(370, 3), QString::fromUtf8("手を離してタッチパネル\n補正にに入ります.."));
        QCOMPARE(text(360, 1), QString::fromUtf8("The number of camera has changed,\r\n please check the connection! \r\n Do you clear the camera SN code?"));
        QCOMPARE(text(345, 1), QString::fromUtf8("delay setting"));
        QCOMPARE(text(527, 1), QString::fromUtf8("Are you sure you want to \r\n restore the default settings"));
        QCOMPARE(text(455, 1), QString::fromUtf8("    RSV"));
    }

    // The Traditional column uses no character that exists only in the
    // simplified script (a list of common ones; 像 and 示 are written the
    // same in both and are left out).
    void traditionalHasNoSimplifiedForms()
    {
        const QString simplifiedOnly = QString::fromUtf8("时后为这设数据检测图机开关显区报错误动");
        for (int n = 0; n <= kLast; ++n) {
            const QString tw = text(n, 2);
            for (const QChar c : simplifiedOnly)
                QVERIFY2(!tw.contains(c), qPrintable(QString("message %1: %2").arg(n).arg(tw)));
        }
    }

    // Japanese writes temperature 温度 wherever the Simplified text does.
    void japaneseTemperatureInKanji()
    {
        const QString temperature = QString::fromUtf8("温度");
        for (int n = 0; n <= kLast; ++n) {
            if (text(n, 0).contains(temperature))
                QVERIFY2(text(n, 3).contains(temperature), qPrintable(QString("message %1: %2").arg(n).arg(text(n, 3))));
        }
    }

    void ioNames()
    {
        QCOMPARE(int(std::size(gInName)), 64);
        QCOMPARE(int(std::size(gOutName)), 56);
        QCOMPARE(int(std::size(gCustomInputName)), 32);
        QCOMPARE(int(std::size(gCustomOutputName)), 32);
        for (int i = 0; i < kInNameCount; ++i)
            QCOMPARE(QString::fromUtf8(gInName[i * 4 + 3]), QString::fromUtf8(gInName[i * 4 + 1]));
        for (int i = 0; i < kOutNameCount; ++i)
            QCOMPARE(QString::fromUtf8(gOutName[i * 4 + 3]), QString::fromUtf8(gOutName[i * 4 + 1]));
        // Every column labels something, Traditional Chinese included.
        const auto allFilled = [](const char* const* table, int entries) {
            for (int e = 0; e < entries; ++e)
                if (!table[e] || !*table[e])
                    return false;
            return true;
        };
        QVERIFY(allFilled(gInName, 64));
        QVERIFY(allFilled(gOutName, 56));
        QVERIFY(allFilled(gCustomInputName, 32));
        QVERIFY(allFilled(gCustomOutputName, 32));
        // The custom labels carry the terminal number in every language.
        for (int i = 0; i < kCustomIoCount; ++i)
            for (int lan = 0; lan < 4; ++lan) {
                QCOMPARE(QString::fromUtf8(gCustomInputName[i * 4 + lan]).right(1),
                         QString::fromUtf8(gCustomInputName[i * 4 + 1]).right(1));
                QCOMPARE(QString::fromUtf8(gCustomOutputName[i * 4 + lan]).right(1),
                         QString::fromUtf8(gCustomOutputName[i * 4 + 1]).right(1));
            }
    }

    void paletteNames()
    {
        for (int i = 0; i < 4; ++i)
            QCOMPARE(color_mode26[i], text(563 + i, 0));
        QCOMPARE(color_mode26[4], QString("AUTUMN"));
        QCOMPARE(color_mode26[25], QString("DEEPGREEN"));
        for (const QString& s : color_mode26)
            QVERIFY(!s.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstMessages308to616)
#include "tst_messages_308to616.moc"
