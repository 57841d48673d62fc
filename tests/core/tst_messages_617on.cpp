// The panel's own messages (617 on) and the whole table: every message that
// has a text has it in all four languages, with the same placeholders, and no
// Japanese or Chinese text is English.
#include "main.h"
#include "messagetable.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

QString text(int n, int lan)
{
    return gaLanStr[n * 4 + lan];
}

QStringList placeholders(const QString& s)
{
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression("%[1-9]").globalMatch(s);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// English words in a text: runs of three or more Latin letters that are not
// the abbreviations the panel writes in every language.
QStringList englishWords(const QString& s)
{
    static const QStringList kept{"USB", "ROI", "FPS", "DNS", "IP", "NG", "OK", "IO", "ID", "ppy", "PPY", "Ppy",
                                  "default", "GigE", "Enter", "Del", "Esc", "Shift", "Caps", "Tab", "Back", "Space",
                                  "updateserver", "txt"};
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression("[A-Za-z]{3,}").globalMatch(s);
    while (it.hasNext()) {
        const QString w = it.next().captured();
        if (!kept.contains(w))
            found << w;
    }
    return found;
}

} // namespace

class TstMessages617on : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fillMessageTable(); }

    void panelMessages_data()
    {
        QTest::addColumn<int>("n");
        for (int n = 617; n <= kLastMessage; ++n)
            QTest::addRow("%d", n) << n;
    }
    // Each of the panel's own messages is there in every language, with the
    // placeholders of the English text, and is not English outside English.
    void panelMessages()
    {
        QFETCH(int, n);
        const QString en = text(n, 1);
        QVERIFY(!en.isEmpty());
        for (int lan = 0; lan < 4; ++lan) {
            const QString s = text(n, lan);
            QVERIFY2(!s.isEmpty(), qPrintable(QString("language %1").arg(lan)));
            QCOMPARE(placeholders(s), placeholders(en));
            if (lan != 1) {
                QVERIFY2(englishWords(s).isEmpty(), qPrintable(s));
                QVERIFY(s != en);
            }
        }
    }

    // Nothing past the last message: a text added beyond kLastMessage would
    // be one the checks above never see.
    void nothingBeyondTheLast()
    {
        for (int i = (kLastMessage + 1) * 4; i < kLanStrSize; ++i)
            QVERIFY2(gaLanStr[i].isEmpty(), qPrintable(QString("message %1").arg(i / 4)));
    }

    // The whole table: a message that has a text in one language has it in
    // all four, and its Japanese is not the English text.
    void everyLanguageOfEveryMessage()
    {
        QStringList missing;
        for (int n = 0; n <= kLastMessage; ++n) {
            int filled = 0;
            for (int lan = 0; lan < 4; ++lan)
                filled += text(n, lan).isEmpty() ? 0 : 1;
            if (filled != 0 && filled != 4)
                missing << QString("message %1 has %2 of 4 languages").arg(n).arg(filled);
            const QString en = text(n, 1).trimmed();
            if (en.size() > 3 && text(n, 3).trimmed() == en && !englishWords(en).isEmpty())
                missing << QString("message %1 is English in Japanese: %2").arg(n).arg(en);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
    }
};

QTEST_MAIN(TstMessages617on)
#include "tst_messages_617on.moc"
