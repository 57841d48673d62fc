// The setup screens reach the main window only through its small interface:
// none of their files includes the main window's own header, so the monitor
// and setup layers do not include each other.
#include "layercheck.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// Reads the real source tree at MP_SOURCE_DIR and checks which headers and libraries each folder
// may reach. `refusesWhatIsPlanted` checks the checker itself on a temporary copy.
class TestSetupLayer : public QObject {
    Q_OBJECT
private slots:
    void noMainWindowHeader()
    {
        QDir dir(QStringLiteral(MP_SOURCE_DIR "/setup"));
        const QStringList files = dir.entryList({"*.h", "*.cpp"}, QDir::Files);
        // Guards against a wrong directory: an empty listing would let the check below pass with
        // nothing checked.
        QVERIFY(files.contains("drawroiwidget.cpp"));
        // Matches an include of the header at the start of any line (MultilineOption makes `^`
        // match each line start), in quotes or angle brackets, with spaces allowed around `#`. A
        // line that starts with `//` therefore does not match.
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[\"<]mojuwizard\\.h[\">]"),
                                         QRegularExpression::MultilineOption);
        QStringList offenders;
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (include.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << name;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
    }

    // No file of a folder includes a header that lives in a folder above it:
    // the camera views reach the main window and the setup screens only
    // through the interfaces below them.
    void noHeaderFromAbove_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("above");
        // Monitor may include neither setup nor mainwindow headers; setup may not include
        // mainwindow headers.
        QTest::newRow("monitor") << "monitor" << QStringList{"setup", "mainwindow"};
        QTest::newRow("setup") << "setup" << QStringList{"mainwindow"};
    }

    void noHeaderFromAbove()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, above);
        // Holds bare header names, not paths, so a header of the same name anywhere counts as
        // forbidden.
        QSet<QString> forbidden;
        for (const QString& a : above) {
            const QStringList headers = QDir(QStringLiteral(MP_SOURCE_DIR "/") + a).entryList({"*.h"}, QDir::Files);
            // An empty folder would leave nothing forbidden and make the check pass with nothing
            // checked.
            QVERIFY2(!headers.isEmpty(), qPrintable(a));
            for (const QString& h : headers)
                forbidden.insert(h);
        }
        QStringList offenders;
        for (const LayerCheck::Include& i : LayerCheck(QStringLiteral(MP_SOURCE_DIR)).includesOf(folder)) {
            // A file the checker could not read fails the test instead of being skipped.
            QVERIFY2(i.header != LayerCheck::kUnreadable, qPrintable(i.file));
            // `section('/', -1)` keeps the last path part, so "mainwindow/x.h" and "x.h" both
            // match "x.h".
            if (forbidden.contains(i.header.section('/', -1)))
                offenders << i.file + "->" + i.header;
        }
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(' ')));
    }

    // Every folder against the layer table of the README, which the next
    // developer reads: its includes and the libraries it links name only the
    // folders the table allows it (its own layer's neighbours not included).
    void everyFolderKeepsItsLayer_data()
    {
        QTest::addColumn<QString>("folder");
        const LayerCheck check(QStringLiteral(MP_SOURCE_DIR));
        // The table read from the README must have 13 folders; a row added or removed there
        // changes this count.
        QCOMPARE(check.table().size(), 13);
        for (const QString& folder : check.table().keys())
            QTest::newRow(qPrintable(folder)) << folder;
    }

    void everyFolderKeepsItsLayer()
    {
        QFETCH(QString, folder);
        const LayerCheck check(QStringLiteral(MP_SOURCE_DIR));
        QVERIFY(QFile::exists(QStringLiteral(MP_SOURCE_DIR "/") + folder + "/CMakeLists.txt"));
        // Include and link offences are joined, so either kind fails the row and both are listed.
        const QStringList offences = check.includeOffences(folder) + check.linkOffences(folder);
        QVERIFY2(offences.isEmpty(), qPrintable(offences.join(' ')));
    }

    // The check itself, on a tree of the README's table and the folders'
    // own CMake lists with one header each, and one line planted in it: each
    // way a folder can reach above or beside itself is refused, with the
    // file and the folder named, and what the table allows passes.
    void refusesWhatIsPlanted_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("offence"); // empty: none

        QTest::newRow("nothing planted") << "core/clean.cpp" << "#include \"corehere.h\"" << "";
        QTest::newRow("allowed, angle brackets") << "setup/ok.cpp" << "#include <monitorhere.h>" << "";
        QTest::newRow("allowed link") << "setup/CMakeLists.txt" << "target_link_libraries(setup PRIVATE cameras)" << "";
        QTest::newRow("commented link") << "core/CMakeLists.txt" << "# target_link_libraries(core PRIVATE monitor)" << "";
        // The base name is one of the planted headers, but the path prefix names no folder of the
        // table, so this is not an offence.
        QTest::newRow("another project's path") << "inspection/o.cpp" << "#include <sys/monitorhere.h>" << "";
        QTest::newRow("quoted include from above") << "inspection/a.cpp" << "#include \"monitorhere.h\""
                                                   << "inspection/a.cpp->monitor/monitorhere.h";
        QTest::newRow("angle include from above") << "inspection/a.cpp" << "#include <monitorhere.h>"
                                                  << "inspection/a.cpp->monitor/monitorhere.h";
        QTest::newRow("angle include by the folder's path") << "setup/b.h" << "#  include <mainwindow/mainwindowhere.h>"
                                                            << "setup/b.h->mainwindow/mainwindowhere.h";
        QTest::newRow("relative path") << "cameras/c.cpp" << "#include \"../monitor/monitorhere.h\""
                                       << "cameras/c.cpp->monitor/monitorhere.h";
        // `deep.h` lies in monitor/sub, yet the offence names it as `monitor/deep.h`, under the
        // top folder.
        QTest::newRow("header of a subfolder") << "core/d.cpp" << "#include \"deep.h\""
                                               << "core/d.cpp->monitor/deep.h";
        QTest::newRow("include beside, same layer") << "widgets/e.cpp" << "#include <inspectionhere.h>"
                                                    << "widgets/e.cpp->inspection/inspectionhere.h";
        QTest::newRow("file in a subfolder") << "platform/sdk/f.cpp" << "#include \"corehere.h\""
                                             << "platform/sdk/f.cpp->core/corehere.h";
        // Of the two libraries in LIBS only `widgets` is reported; `core` is allowed.
        QTest::newRow("library's LIBS") << "interlock/CMakeLists.txt" << "mp_add_library(interlock LIBS core widgets)"
                                        << "interlock/CMakeLists.txt: links widgets";
        QTest::newRow("target_link_libraries") << "inspection/CMakeLists.txt"
                                               << "target_link_libraries(inspection PRIVATE statistics)"
                                               << "inspection/CMakeLists.txt: links statistics";
        // The link is found across line breaks and inside a generator expression.
        QTest::newRow("over lines, in an expression")
            << "widgets/CMakeLists.txt" << "target_link_libraries(widgets\n  PUBLIC\n    $<BUILD_INTERFACE:setup>)"
            << "widgets/CMakeLists.txt: links setup";
        QTest::newRow("link_libraries") << "messaging/CMakeLists.txt" << "link_libraries(remote)"
                                        << "messaging/CMakeLists.txt: links remote";
        QTest::newRow("subfolder's lists") << "platform/sdk/CMakeLists.txt" << "target_link_libraries(sdk PRIVATE core)"
                                           << "platform/sdk/CMakeLists.txt: links core";
        QTest::newRow("a topic file") << "statistics/extra.cmake" << "target_link_libraries(statistics PUBLIC cameras)"
                                      << "statistics/extra.cmake: links cameras";
        // An include directory pointing into another folder counts as an include offence, not a
        // link offence.
        QTest::newRow("include path") << "monitor/CMakeLists.txt"
                                      << "target_include_directories(monitor PRIVATE ${PROJECT_SOURCE_DIR}/setup)"
                                      << "monitor/CMakeLists.txt: includes from setup";
    }

    void refusesWhatIsPlanted()
    {
        QFETCH(QString, file);
        QFETCH(QString, planted);
        QFETCH(QString, offence);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        // The README is copied because the layer table is read from it.
        QVERIFY(QFile::copy(QStringLiteral(MP_SOURCE_DIR "/README.md"), tree.filePath("README.md")));
        const QStringList folders = LayerCheck(QStringLiteral(MP_SOURCE_DIR)).table().keys();
        for (const QString& f : folders) {
            QVERIFY(QDir(tree.path()).mkpath(f));
            QVERIFY(QFile::copy(QStringLiteral(MP_SOURCE_DIR "/") + f + "/CMakeLists.txt",
                                tree.filePath(f + "/CMakeLists.txt")));
            // Each folder gets one header named after it, e.g. `monitorhere.h` in monitor, which
            // the planted lines include.
            QVERIFY(write(tree.filePath(f + '/' + f + "here.h"), "#pragma once\n"));
        }
        QVERIFY(QDir(tree.path()).mkpath("monitor/sub"));
        QVERIFY(write(tree.filePath("monitor/sub/deep.h"), "#pragma once\n"));
        // The unplanted tree must be free of offences, so any offence found afterwards comes from
        // the planted line.
        QVERIFY(LayerCheck(tree.path()).offences().isEmpty());

        // Creates subfolders such as platform/sdk for files that live below a table folder.
        QVERIFY(QDir(tree.path()).mkpath(QFileInfo(file).path()));
        // Appends, so a copied CMakeLists.txt keeps its content and gains the planted line. The
        // newline ends that line.
        QVERIFY(write(tree.filePath(file), planted.toUtf8() + '\n', QIODevice::Append));
        const QStringList offences = LayerCheck(tree.path()).offences();
        if (offence.isEmpty())
            QVERIFY2(offences.isEmpty(), qPrintable(offences.join(' ')));
        else
            QCOMPARE(offences, QStringList{offence});
    }

private:
    static bool write(const QString& path, const QByteArray& text, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        QFile f(path);
        // WriteOnly is always added, so passing Append alone still opens the file for writing.
        // Success means every byte was written.
        return f.open(mode | QIODevice::WriteOnly) && f.write(text) == text.size();
    }
};

// No application object is created; the tests only read and write files.
QTEST_APPLESS_MAIN(TestSetupLayer)
#include "tst_setuplayer.moc"
