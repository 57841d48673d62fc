// The message-name generator on a planted table and list of chosen names: a
// text whose words name an earlier message, or that has no word, needs a
// chosen name, and the generator stops without one, so that no name carries
// its number; a chosen name that is taken or names no message stops it too.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestMessageNames : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the text of the chosen-names file, the enum lines the header must contain,
    // and a phrase the refusal must contain. An empty names list means the generator must refuse.
    void namesOrRefuses_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("names"); // "Name = N,"; empty: refused
        QTest::addColumn<QString>("why");       // a part of the refusal

        // Messages 0 and 2 take the names their words give ("Camera", "StopDetection"), while 1
        // and 3 take the chosen names.
        QTest::newRow("every message named") << "1 CameraPrefix\n3 Verbatim\n"
                                             << QStringList{"Camera = 0,", "CameraPrefix = 1,", "StopDetection = 2,",
                                                            "Verbatim = 3,"}
                                             << "";
        QTest::newRow("comments and blank lines") << "# chosen\n\n1 CameraPrefix # the prefix\n3 Verbatim\n"
                                                  << QStringList{"CameraPrefix = 1,", "Verbatim = 3,"} << "";
        // Message 1's text differs from message 0's only by a trailing space, so its words name
        // message 0 unless a name is chosen for it.
        QTest::newRow("words alike, no chosen name")
            << "3 Verbatim\n" << QStringList{} << "message 1 (\"Camera %1 \"): its words name message 0";
        // Message 3's text is only the placeholder "%1", so it has no word to name it by.
        QTest::newRow("no word, no chosen name") << "1 CameraPrefix\n" << QStringList{} << "message 3";
        // StopDetection is already the name message 2 takes from its words.
        QTest::newRow("a chosen name taken") << "1 StopDetection\n3 Verbatim\n"
                                             << QStringList{} << "the name StopDetection is taken";
        QTest::newRow("a chosen name of no message") << "1 CameraPrefix\n3 Verbatim\n9 Lost\n"
                                                     << QStringList{} << "no message 9 to name Lost";
        QTest::newRow("not a name") << "1 Camera Prefix\n3 Verbatim\n" << QStringList{} << ":1: not";
        // The second line gives number 1 again and is refused there.
        QTest::newRow("a number named twice") << "1 CameraPrefix\n1 Prefix\n3 Verbatim\n"
                                              << QStringList{} << ":2: not";
    }

    void namesOrRefuses()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, names);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The planted table: the third argument of each setMessage call is the text quoted in
        // refusals. Message 1 repeats message 0's words, and message 3 is all placeholders.
        QVERIFY(write(dir.filePath("table.cpp"), "    setMessage(0, \"c\", \"Camera %1\", \"c\", \"c\");\n"
                                                 "    setMessage(1, \"c\", \"Camera %1 \", \"c\", \"c\");\n"
                                                 "    setMessage(2, \"s\", \"Stop Detection\", \"s\", \"s\");\n"
                                                 "    setMessage(3, \"%1\", \"%1\", \"%1\", \"%1\");\n"));
        QVERIFY(write(dir.filePath("chosen.txt"), chosen.toUtf8()));
        QProcess p;
        // Arguments in order: the header to write, the chosen-names list, and the table source.
        p.start(QStringLiteral(MESSAGENAMES),
                {dir.filePath("names.h"), dir.filePath("chosen.txt"), dir.filePath("table.cpp")});
        QVERIFY(p.waitForFinished(30000));
        const QString said = QString::fromUtf8(p.readAllStandardError());
        // A refusal must exit nonzero, give the reason on standard error and leave no header
        // behind.
        if (names.isEmpty()) {
            QVERIFY2(p.exitCode() != 0, qPrintable(said));
            QVERIFY2(said.contains(why), qPrintable(said));
            QVERIFY(!QFile::exists(dir.filePath("names.h")));
            return;
        }
        QVERIFY2(p.exitCode() == 0, qPrintable(said));
        QFile header(dir.filePath("names.h"));
        QVERIFY(header.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(header.readAll());
        // Each expected entry must stand on its own line, indented four spaces.
        for (const QString& n : names)
            QVERIFY2(text.contains("    " + n + "\n"), qPrintable(n + " in\n" + text));
        QVERIFY(text.contains("enum Msg : int {"));
    }

private:
    // True only when the file opens and every byte is written.
    static bool write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
};

QTEST_APPLESS_MAIN(TestMessageNames)
#include "tst_messagenames.moc"
