// The named-states check on a tree that holds one planted source file: each
// way a bare state code or message number can be written is refused with the
// file and the line named, and what names them (or is no state at all)
// passes. The check reads text, so the planted code need not compile.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestNamedStatesCheck : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatIsPlanted_data()
    {
        QTest::addColumn<QString>("planted");
        // Each entry is an offence prefix followed by the offending line's text without its
        // indent, in file order. For example, the planted line "    case 2: break;" is expected as
        // "case 2: break;".
        QTest::addColumn<QStringList>("offences"); // "what: line"; empty: none

        // These three prefixes are the check's own words, matched character for character, so a
        // change to the script's wording must be made here too.
        const QString message = QStringLiteral("a message asked by its number: ");
        const QString cast = QStringLiteral("a message number made a Msg: ");
        const QString state = QStringLiteral("a state code by its number: ");

        // Field compared to a named value, a message asked by name, and a station set by name:
        // three lines with no offence.
        QTest::newRow("names") << "if (w->runState == RunState::Stopped)\n"
                                  "    label(message(Msg::StopDetection));\n"
                                  "mouldSelect = MouldSelect::First;"
                               << QStringList{};
        QTest::newRow("message by number") << "text = message(127);" << QStringList{message + "text = message(127);"};
        QTest::newRow("a number made a Msg") << "warn(Msg(42));" << QStringList{cast + "warn(Msg(42));"};
        QTest::newRow("a number cast to Msg")
            << "ask(static_cast<Msg>(42));" << QStringList{cast + "ask(static_cast<Msg>(42));"};
        QTest::newRow("a state compared") << "if (screenState == 2)" << QStringList{state + "if (screenState == 2)"};
        QTest::newRow("the station assigned") << "mouldSelect = 0;" << QStringList{state + "mouldSelect = 0;"};
        // A digit inside a string literal or a // comment is not code. This holds even for "case
        // 1:" written in a string inside a switch on a state field.
        QTest::newRow("numbers in texts and comments") << "QString s = \"message(3) screenState == 2\"; // case 1:\n"
                                                          "switch (drawMode) { // case 2:\n"
                                                          "case DrawMode::Select: s = \"case 1:\"; break;\n"
                                                          "}"
                                                       << QStringList{};
        // The switch counts as a state switch because of the field it switches on, here reached
        // through "win->". Its named label passes and its bare "case 1:" is refused.
        QTest::newRow("a case of a switch on a state field") << "switch (win->drawMode) {\n"
                                                                "case DrawMode::Circle:\n"
                                                                "    break;\n"
                                                                "case 1:\n"
                                                                "    break;\n"
                                                                "}"
                                                             << QStringList{state + "case 1:"};
        // The switch's subject is not a known field; its named EditorSource label makes it a state
        // switch. The braces of that label's block must not close the switch before "case 2:" is
        // reached.
        QTest::newRow("a case beside a named label") << "switch (source) {\n"
                                                        "case EditorSource::Template: {\n"
                                                        "    break;\n"
                                                        "}\n"
                                                        "case 2:\n"
                                                        "    break;\n"
                                                        "}"
                                                     << QStringList{state + "case 2:"};
        // A switch with neither a state field nor a named label is plain, so its bare number
        // passes.
        QTest::newRow("a switch on something else") << "switch (key) {\n"
                                                        "case 1:\n"
                                                        "    break;\n"
                                                        "}"
                                                     << QStringList{};
        // Each switch is tracked by its own braces. The inner plain switch's "case 3:" passes even
        // though it sits inside a state switch.
        QTest::newRow("a plain switch inside a state switch") << "switch (gSource) {\n"
                                                                 "case EditorSource::Live:\n"
                                                                 "    switch (k) {\n"
                                                                 "    case 3:\n"
                                                                 "        break;\n"
                                                                 "    }\n"
                                                                 "    break;\n"
                                                                 "}"
                                                              << QStringList{};
        // The outer opening brace stands on its own line. The inner switch on "p.runState" is
        // still a state switch, and its label is reported without its indent.
        QTest::newRow("a state switch inside a plain one") << "switch (k)\n"
                                                              "{\n"
                                                              "case 0:\n"
                                                              "    switch (p.runState) {\n"
                                                              "    case 2: break;\n"
                                                              "    }\n"
                                                              "    break;\n"
                                                              "}"
                                                           << QStringList{state + "case 2: break;"};
        // The '{' in the character literal must not count as a brace. If it did, the accessLevel
        // switch would seem to stay open, and the one-line "switch (key)" would be refused for its
        // "case 4:". A negative label is caught as well.
        QTest::newRow("a brace in a character literal") << "switch (accessLevel) {\n"
                                                           "case AccessLevel::None: c = '{'; break;\n"
                                                           "case -1: break;\n"
                                                           "}\n"
                                                           "switch (key) { case 4: break; }"
                                                        << QStringList{state + "case -1: break;"};
    }

    void refusesWhatIsPlanted()
    {
        QFETCH(QString, planted);
        QFETCH(QStringList, offences);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath("monitor"));
        // Before anything is planted, the tree holds one file that names its state. The check must
        // find nothing there and exit 0, so a failure later can only come from the planted file.
        QVERIFY(write(tree.filePath("monitor/clean.cpp"), "int runState = RunState::Detecting;\n"));
        QCOMPARE(check(tree.path()), QStringList{});
        QCOMPARE(exitCode, 0);

        // The rows do not end with a newline, so one is added to make the planted file end like a
        // source file.
        QVERIFY(write(tree.filePath("monitor/planted.cpp"), planted.toUtf8() + '\n'));
        QStringList want;
        // The check names a file by its path below ROOT with forward slashes, which the expected
        // lines follow.
        for (const QString& o : offences)
            want << "monitor/planted.cpp: " + o;
        QCOMPARE(check(tree.path()), want);
        // The exit code must be nonzero exactly when the row expects offences.
        QCOMPARE(exitCode != 0, !offences.isEmpty());
    }

private:
    // Set by check. It stays -1 when the run timed out or crashed, so that run cannot pass for a
    // clean exit.
    int exitCode = -1;

    // The offences the check reports on the tree, in its words.
    QStringList check(const QString& root)
    {
        QProcess p;
        // Merged channels, so offences are collected whether the script prints them to standard
        // output or standard error.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // CMake runs the check in script mode with ROOT set to the temporary tree.
        p.start(QStringLiteral(MP_CMAKE), {"-D", "ROOT=" + root, "-P", MP_SOURCE_DIR "/cmake/CheckNamedStates.cmake"});
        exitCode = -1;
        // A timeout or crash gives back one line that no expected list contains, so the comparison
        // fails with a readable reason.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return {QStringLiteral("the check did not finish")};
        exitCode = p.exitCode();
        QStringList out;
        // Only lines naming a file under monitor/ are kept. Any other output of the script is left
        // out of the comparison.
        const QRegularExpression offence(QStringLiteral("^monitor/\\S+: "));
        for (const QString& line : QString::fromUtf8(p.readAll()).split('\n'))
            if (offence.match(line).hasMatch())
                out << line;
        return out;
    }

    static bool write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        // False when the file cannot be opened or not every byte was written. WriteOnly truncates
        // an existing file.
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
};

QTEST_APPLESS_MAIN(TestNamedStatesCheck)
#include "tst_namedstatescheck.moc"
