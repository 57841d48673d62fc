#include "main.h"
#include "messagetable.h"

#include <QRegularExpression>
#include <QtTest>
#include <algorithm>

// Messages 0 to 307 of the table. Readers fill placeholders with
// QString::arg, join record texts from several messages and wrap box texts at
// their line breaks, so a translation that drops a placeholder, a break or an
// edge blank shows up on the panel as a wrong or garbled text.
namespace {

constexpr int kFirst = 0;
constexpr int kLast = 307;
const QList<int> kUnfilled = {153};
// Given in all four languages; their own breaks and blanks stand as they are.
const QList<int> kGivenInAllLanguages = {0, 35, 36, 39, 121, 122, 123, 124, 125,
                                         133, 134, 135, 150, 154, 155, 156, 160};
const char* const kLanguageName[4] = {"zh-CN", "en", "zh-TW", "ja"};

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
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

class TstMessages000to307 : public QObject {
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
            if (!kUnfilled.contains(n))
                QTest::newRow(qPrintable(QString("message %1").arg(n))) << n;
    }
    void filled()
    {
        QFETCH(int, n);
        const QString en = text(n, 1);
        for (int lan = 0; lan < 4; ++lan) {
            const QString s = text(n, lan);
            QVERIFY2(!s.isEmpty(), kLanguageName[lan]);
            QVERIFY2(placeholders(s) == placeholders(en),
                     qPrintable(QString("%1: \"%2\" against \"%3\"").arg(kLanguageName[lan], s, en)));
        }
        if (kGivenInAllLanguages.contains(n))
            return;
        // Translations break where the English breaks, with a bare line feed,
        // and keep the blanks at either end that joined record texts need.
        const int breaks = en.count("\r\n");
        for (int lan : {0, 2, 3}) {
            const QString s = text(n, lan);
            const QByteArray where = QByteArray(kLanguageName[lan]) + ": " + s.toUtf8();
            QVERIFY2(s.count('\n') == breaks, where.constData());
            QVERIFY2(!s.contains('\r'), where.constData());
            QVERIFY2(s.startsWith(' ') == en.startsWith(' '), where.constData());
            QVERIFY2(s.endsWith(' ') == en.endsWith(' '), where.constData());
        }
    }

    void unfilledStayEmpty()
    {
        for (int n : kUnfilled)
            for (int lan = 0; lan < 4; ++lan)
                QVERIFY2(text(n, lan).isEmpty(), qPrintable(QString("message %1 %2").arg(n).arg(lan)));
    }

    void givenTexts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("lan");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 ja") << 0 << 3 << QString::fromUtf8("カメラパラメータファイル\nのオープンエラー！");
        QTest::newRow("134 ja") << 134 << 3
                                << QString::fromUtf8("使用可能なカメラが検出されません。\n接続を確認してください。 \r \n"
                                                     "はカメラのSNコードをクリアしますか？");
        QTest::newRow("134 zh-CN") << 134 << 0
                                   << QString::fromUtf8("没有检测到可用的摄像机，请检查连线！\r\n是否清除相机SN码？");
        QTest::newRow("36 zh-TW") << 36 << 2 << QString::fromUtf8("區域總個數到達上限，您可以先刪除再添加！");
        QTest::newRow("121 en") << 121 << 1 << QString("Confirm");
        QTest::newRow("150 zh-CN") << 150 << 0 << QString::fromUtf8("程序启动，相机数%1");
        QTest::newRow("160 ja") << 160 << 3
                                << QString::fromUtf8("システムパラメータファイルが間違っています。 \nパラメータグループを"
                                                     "復元するか、\nベンダーに連絡してください！");
        QTest::newRow("1 en") << 1 << 1
                              << QString("Regional parameter file error, \r\n please restore the Parameter Group \r\n"
                                         " or contact the supplier!");
        QTest::newRow("109 en") << 109 << 1 << QString("Camerar %1 added a template");
        QTest::newRow("68 en") << 68 << 1
                               << QString("If you want to delete the first \r\ntemplate, please click \"Resample\"!");
    }
    void givenTexts()
    {
        QFETCH(int, n);
        QFETCH(int, lan);
        QFETCH(QString, expected);
        QCOMPARE(text(n, lan), expected);
    }

    // The record of a restored parameter group names the group in every
    // language.
    void groupRestoreRecordNamesTheGroup()
    {
        for (int lan = 0; lan < 4; ++lan)
            QVERIFY2(text(286, lan).arg("line-7").contains("line-7"), kLanguageName[lan]);
        QCOMPARE(text(286, 1).arg("line-7"), QString("Restore the parameter group to line-7"));
    }

    // The alarm record removes the last character after the camera list, so
    // the camera text must end with its separating blank in every language.
    void alarmRecordKeepsCameraNumbers()
    {
        for (int lan = 0; lan < 4; ++lan) {
            QString record = text(151, lan).arg(1) + text(151, lan).arg(2);
            record.chop(1);
            record += text(152, lan);
            QVERIFY2(record.contains(QString("2") + text(152, lan)), qPrintable(record));
        }
    }

    // Readers that tell states apart by the caption (the keyboard's caps key)
    // or show them side by side need two different words.
    void pairedCaptionsDiffer_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("lower/capital") << 158 << 159;
        QTest::newRow("yes/no") << 122 << 123;
        QTest::newRow("active/deactive") << 250 << 251;
        QTest::newRow("prohibit/allow clamp") << 252 << 253;
        QTest::newRow("break/close") << 204 << 211;
        QTest::newRow("complete/simple display") << 299 << 300;
        QTest::newRow("start/stop detection") << 136 << 127;
    }
    void pairedCaptionsDiffer()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        for (int lan = 0; lan < 4; ++lan)
            QVERIFY2(text(a, lan) != text(b, lan), kLanguageName[lan]);
    }
};

QTEST_GUILESS_MAIN(TstMessages000to307)
#include "tst_messages_000to307.moc"
