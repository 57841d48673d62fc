#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The log manager as a real process sees it: each case runs the probe program
// in a fresh working folder and looks at what it left behind.
class TstLogManager : public QObject {
    Q_OBJECT

    struct Run {
        bool finished = false;
        QProcess::ExitStatus status = QProcess::NormalExit;
        int code = -1;
        QByteArray errors;
        QByteArray output;
    };

    QTemporaryDir* dir = nullptr;

    QString logDir() const { return dir->filePath("cnt_net/workspace/LOG"); }
    QString stdoutDir() const { return dir->filePath("cnt_net/workspace/log_stdout"); }

    // The probe runs with a fixed UTC+8 zone (no time-zone data needed), so
    // that local time written by the crash handler can be told from UTC.
    Run probe(const QString& mode, int timeoutMs = 30000)
    {
        QProcess p;
        p.setWorkingDirectory(dir->path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "CST-8");
        p.setProcessEnvironment(env);
        p.start(LOGPROBE, {mode});
        Run r;
        if (!p.waitForStarted(10000))
            return r;
        r.finished = p.waitForFinished(timeoutMs);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(5000);
        }
        r.status = p.exitStatus();
        r.code = p.exitCode();
        r.errors = p.readAllStandardError();
        r.output = p.readAllStandardOutput();
        return r;
    }

    static QStringList lines(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList l = QString::fromUtf8(f.readAll()).split('\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }

    static void writeFile(const QString& path, const QByteArray& data, const QDateTime& mtime = QDateTime())
    {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
        f.write(data);
        if (mtime.isValid())
            QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList fatalFiles() const { return QDir(logDir()).entryList({"logFatal*.txt"}, QDir::Files, QDir::Name); }

    static const QRegularExpression& head()
    {
        static const QRegularExpression re(R"(^\[([DIWEF])(\d+) (\d{8}-\d{6}\.\d{3}) ([^\]]*):(\d+)\] (.*)$)");
        return re;
    }

private slots:
    void init()
    {
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
    }
    void cleanup()
    {
        delete dir;
        dir = nullptr;
    }

    // Level letters, running numbers, time, position and text; debug only on
    // standard error; the banner when the run's log file is created.
    void lineFormatAndRouting()
    {
        const Run r = probe("lines");
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);

        const QString err = QString::fromUtf8(r.errors);
        QVERIFY2(QRegularExpression(R"(^\[D0 \d{8}-\d{6}\.\d{3} [^\]]*:\d+\] dbg$)", QRegularExpression::MultilineOption)
                     .match(err)
                     .hasMatch(),
                 qPrintable(err));

        const QStringList l = lines(logDir() + "/log.txt");
        QCOMPARE(l.size(), 7);
        QCOMPARE(l[0], QString(57, '*'));
        QVERIFY2(QRegularExpression(R"(^create newlog version 17\.0\.4\.18 \d{8}-\d{6}\.\d{3}$)").match(l[1]).hasMatch(),
                 qPrintable(l[1]));
        const QStringList expected = {"I1|x", "W2|w", "E3|c", "I4|with position", "I5|模具 ✓"};
        for (int i = 0; i < expected.size(); ++i) {
            const auto m = head().match(l[i + 2]);
            QVERIFY2(m.hasMatch(), qPrintable(l[i + 2]));
            QCOMPARE(m.captured(1) + m.captured(2) + "|" + m.captured(6), expected[i]);
        }
        // The source position is the file's base name and the line; without one ":0".
        QCOMPARE(head().match(l[5]).captured(4) + ":" + head().match(l[5]).captured(5), QString("probe.cpp:42"));
        // The panel's own log calls (qInfo and the like) carry theirs, in
        // this release build too: the build defines QT_MESSAGELOGCONTEXT.
        for (int i : {2, 3, 4, 6}) {
            QCOMPARE(head().match(l[i]).captured(4), QString("logprobe.cpp"));
            QVERIFY2(head().match(l[i]).captured(5).toInt() > 0, qPrintable(l[i]));
        }
        QVERIFY(!l.join('\n').contains("dbg"));
        // The banner's time is that of the first line written to the file.
        QCOMPARE(l[1].section(' ', -1), head().match(l[2]).captured(3));
        // Local time, not UTC: the probe ran in UTC+8.
        const QDateTime logged = QDateTime::fromString(head().match(l[2]).captured(3), "yyyyMMdd-HHmmss.zzz");
        const QDateTime local = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
        QVERIFY(qAbs(logged.secsTo(QDateTime(local.date(), local.time()))) < 120);
    }

    // A log folder that cannot be made or a disk that takes nothing: every
    // line, whole and in order, goes to standard error after one that says
    // why, and the program goes on.
    void unusableLogFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder cannot be made") << "lines" << "cannot be opened: Not a directory";
        QTest::newRow("disk full") << "fulldisk" << "cannot be written: No space left on device";
    }
    void unusableLogFile()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reason);
        if (mode == "lines") {
            QVERIFY(QDir(dir->path()).mkpath("cnt_net/workspace"));
            writeFile(logDir(), "a file where the log folder belongs");
        }
        const Run r = probe(mode);
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);
        QStringList l = QString::fromUtf8(r.errors).split('\n');
        l.removeAll(QString());
        QCOMPARE(l.size(), 7);
        const QStringList expected = {"D0|dbg", "E2|log file " + logDir() + "/log.txt " + reason
                                                   + "; log lines go to standard error",
                                      "I1|x", "W3|w", "E4|c", "I5|with position", "I6|模具 ✓"};
        for (int i = 0; i < expected.size(); ++i) {
            const auto m = head().match(l[i]);
            QVERIFY2(m.hasMatch(), qPrintable(l[i]));
            QCOMPARE(m.captured(1) + m.captured(2) + "|" + m.captured(6), expected[i]);
        }
    }

    void debugAloneLeavesNoLogFile()
    {
        const Run r = probe("debug");
        QVERIFY(r.finished);
        QVERIFY(r.errors.contains("] only debug"));
        QVERIFY(!QFile::exists(logDir() + "/log.txt"));
    }

    // A line that repeats many times a second is written once, and the count
    // of its repeats with the next line; every repeat is counted.
    void repeatsWrittenOnceWithACount()
    {
        const Run r = probe("repeats");
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);
        const qint64 tookMs = r.output.trimmed().toLongLong();
        const QStringList l = lines(logDir() + "/log.txt");
        int written = 0, counted = 0;
        static const QRegularExpression more(R"(^camera 3 gives no picture \((\d+) more times\)$)");
        for (int i = 2; i < l.size(); ++i) {
            const QString text = head().match(l[i]).captured(6);
            if (text == "camera 3 gives no picture")
                ++written;
            else if (const auto m = more.match(text); m.hasMatch())
                counted += m.captured(1).toInt();
        }
        QCOMPARE(written + counted, 34);
        // Once a second at most.
        QVERIFY2(written <= 1 + tookMs / 1000, qPrintable(l.join('\n')));
        QVERIFY(head().match(l.last()).captured(6) == "something else");
    }

    // Many threads at once: every line whole, every number used once.
    void concurrentLines()
    {
        const Run r = probe("threads");
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);
        const QStringList l = lines(logDir() + "/log.txt");
        QCOMPARE(l.size(), 2 + 8000);
        QSet<QString> numbers, texts;
        for (int i = 2; i < l.size(); ++i) {
            const auto m = head().match(l[i]);
            QVERIFY2(m.hasMatch() && m.captured(1) == "I" && m.captured(6).startsWith("thread "), qPrintable(l[i]));
            numbers.insert(m.captured(2));
            texts.insert(m.captured(6));
        }
        QCOMPARE(numbers.size(), 8000);
        QCOMPARE(texts.size(), 8000);
    }

    // The previous run's log and stray "*.log" files keep their contents
    // under time-stamped names, also when those names are already taken.
    void rotationNeverOverwrites()
    {
        QVERIFY(QDir().mkpath(logDir()));
        const QString d = logDir() + "/";
        writeFile(d + "log.txt", "previous run");
        writeFile(d + "a.log", "stray a");
        writeFile(d + "b.log", "stray b");
        writeFile(d + ".hidden.log", "stray hidden");
        QStringList occupied;
        const QDateTime now = QDateTime::currentDateTime();
        for (int s = -1; s <= 5; ++s) {
            const QString stamp = now.addSecs(s).toString("yyyyMMdd_hhmmss");
            for (const QString& name : {stamp + ".txt", "glog_" + stamp + ".txt"}) {
                writeFile(d + name, "occupied " + name.toUtf8());
                occupied << name;
            }
        }

        const Run r = probe("start");
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);

        QMap<QByteArray, QString> byContent;
        for (const QString& name : QDir(d).entryList(QDir::Files | QDir::Hidden))
            byContent.insert(readFile(d + name), name);
        QVERIFY(!QFile::exists(d + "log.txt"));
        QVERIFY(QDir(d).entryList({"*.log"}, QDir::Files | QDir::Hidden).isEmpty());
        for (const QString& name : occupied)
            QCOMPARE(byContent.value("occupied " + name.toUtf8()), name);
        QVERIFY2(QRegularExpression(R"(^\d{8}_\d{6}(_\d+)?\.txt$)").match(byContent.value("previous run")).hasMatch(),
                 qPrintable(byContent.value("previous run")));
        QSet<QString> glogs;
        for (const char* text : {"stray a", "stray b", "stray hidden"}) {
            const QString name = byContent.value(text);
            QVERIFY2(QRegularExpression(R"(^glog_\d{8}_\d{6}(_\d+)?\.txt$)").match(name).hasMatch(), qPrintable(name));
            glogs.insert(name);
        }
        QCOMPARE(glogs.size(), 3);
    }

    // A long run's log is moved aside by size: the live log stays below the
    // rotation size, the folder below its cap, and not one line of what is
    // kept is missing or doubled.
    void rotationBySizeWithinARun()
    {
        QVERIFY(QDir().mkpath(logDir()));
        // Older logs of earlier runs, large on paper (sparse): the cap makes
        // room by deleting the oldest.
        const QDateTime base = QDateTime::currentDateTime().addDays(-3);
        for (int i = 0; i < 3; ++i) {
            writeFile(QString("%1/2026010%2_080000.txt").arg(logDir()).arg(i), "old", base.addSecs(i));
            QVERIFY(QFile::resize(QString("%1/2026010%2_080000.txt").arg(logDir()).arg(i), 20 << 20));
        }

        // Some 80 MiB through the log: on a disk busy with other work its
        // writing alone took 47 s.
        const Run r = probe("flood", 180000);
        QVERIFY(r.finished);
        QCOMPARE(r.code, 0);

        constexpr qint64 rotateAt = qint64(16) << 20;
        constexpr qint64 cap = qint64(64) << 20;
        const QFileInfoList files = QDir(logDir()).entryInfoList(QDir::Files, QDir::Time);
        qint64 total = 0;
        for (const QFileInfo& f : files) {
            total += f.size();
            QVERIFY2(f.size() <= rotateAt, qPrintable(f.fileName()));
        }
        QVERIFY2(total <= cap, qPrintable(QString::number(total)));
        QVERIFY(QFileInfo::exists(logDir() + "/log.txt"));
        QVERIFY(files.size() >= 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!QFileInfo::exists(QString("%1/2026010%2_080000.txt").arg(logDir()).arg(i)));

        // Oldest file first: the flood lines form one unbroken run that ends
        // with the last line written; each file begins with the banner.
        int expected = -1;
        for (int i = files.size() - 1; i >= 0; --i) {
            const QStringList l = lines(files[i].absoluteFilePath());
            QVERIFY(l.size() >= 2);
            QCOMPARE(l[0], QString(57, '*'));
            QVERIFY(l[1].startsWith("create newlog version "));
            for (int k = 2; k < l.size(); ++k) {
                const QRegularExpressionMatch m = QRegularExpression(R"(\] flood (\d+) p+$)").match(l[k]);
                if (!m.hasMatch())
                    continue;
                const int n = m.captured(1).toInt();
                if (expected >= 0)
                    QCOMPARE(n, expected);
                expected = n + 1;
            }
        }
        QCOMPARE(expected, 2600);
    }

    void pruning_data()
    {
        QTest::addColumn<int>("logFiles");
        QTest::addColumn<bool>("oldLog");
        QTest::addColumn<int>("stdoutFiles"); // -1: no such folder
        QTest::addColumn<int>("keptLogs");
        QTest::addColumn<int>("keptStdout");
        QTest::newRow("old log and 35, 12 standard-output logs") << 35 << true << 12 << 30 << 10;
        QTest::newRow("35 without an old log") << 35 << false << 12 << 30 << 10;
        QTest::newRow("at the limits") << 30 << false << 10 << 30 << 10;
        QTest::newRow("below the limits") << 3 << true << 2 << 4 << 2;
        QTest::newRow("no standard-output folder") << 31 << false << -1 << 30 << -1;
    }

    // The newest files by modification time stay; hidden files are not counted.
    void pruning()
    {
        QFETCH(int, logFiles);
        QFETCH(bool, oldLog);
        QFETCH(int, stdoutFiles);
        QFETCH(int, keptLogs);
        QFETCH(int, keptStdout);
        QVERIFY(QDir().mkpath(logDir()));
        const QDateTime base = QDateTime::currentDateTime().addDays(-10);
        // Names run against age, so that the order by name tells nothing.
        for (int i = 0; i < logFiles; ++i)
            writeFile(QString("%1/%2.txt").arg(logDir()).arg(999 - i), QByteArray::number(i), base.addSecs(60 * i));
        writeFile(logDir() + "/.hidden", "hidden", base.addDays(-100));
        if (oldLog)
            writeFile(logDir() + "/log.txt", "old log", base.addDays(1));
        if (stdoutFiles >= 0) {
            QVERIFY(QDir().mkpath(stdoutDir()));
            for (int i = 0; i < stdoutFiles; ++i)
                writeFile(QString("%1/out%2.log").arg(stdoutDir()).arg(i), "", base.addSecs(60 * i));
        }

        const Run r = probe("start");
        QVERIFY(r.finished);

        QStringList contents;
        for (const QString& name : QDir(logDir()).entryList(QDir::Files))
            contents << QString::fromUtf8(readFile(logDir() + "/" + name));
        QCOMPARE(contents.size(), keptLogs);
        QCOMPARE(readFile(logDir() + "/.hidden"), QByteArray("hidden"));
        // The survivors are the newest: the old log (newest of all) and the last files written.
        if (oldLog)
            QVERIFY(contents.contains("old log"));
        const int total = logFiles + (oldLog ? 1 : 0);
        for (int i = logFiles - 1; i >= total - keptLogs && i >= 0; --i)
            QVERIFY2(contents.contains(QString::number(i)), qPrintable(QString::number(i)));
        if (stdoutFiles < 0) {
            QVERIFY(!QFileInfo::exists(stdoutDir()));
        } else {
            const QStringList out = QDir(stdoutDir()).entryList(QDir::Files);
            QCOMPARE(out.size(), keptStdout);
            for (int i = stdoutFiles - 1; i >= stdoutFiles - keptStdout; --i)
                QVERIFY(out.contains(QString("out%1.log").arg(i)));
        }
    }

    void crash_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("fatalFirst");
        QTest::addColumn<QString>("function");
        const QString crashNow = "CrashProbe::crashNow(char const*)";
        QTest::newRow("raise SIGSEGV") << "segv" << int(SIGSEGV) << false << crashNow;
        QTest::newRow("write through null") << "nullwrite" << int(SIGSEGV) << false << crashNow;
        QTest::newRow("divide by zero") << "fpe" << int(SIGFPE) << false << crashNow;
        QTest::newRow("abort") << "abort" << int(SIGABRT) << false << crashNow;
        QTest::newRow("qFatal") << "fatal" << int(SIGABRT) << true << crashNow;
        QTest::newRow("crash while holding the log mutex") << "lockedsegv" << int(SIGSEGV) << false << crashNow;
        QTest::newRow("crash on another thread") << "threadsegv" << int(SIGSEGV) << false << "CrashProbe::crashOnThread()";
    }

    // A crash always ends the process by its own signal and leaves one
    // "logFatal" report with a demangled back trace; it never hangs.
    void crash()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(bool, fatalFirst);
        QFETCH(QString, function);

        const Run r = probe(mode);
        QVERIFY2(r.finished, "the crashed process did not end");
        QCOMPARE(r.status, QProcess::CrashExit);
        QCOMPARE(r.code, signal);

        QVERIFY(!QFile::exists(logDir() + "/log.txt"));
        const QStringList fatal = fatalFiles();
        QCOMPARE(fatal.size(), 1);
        QVERIFY2(QRegularExpression(R"(^logFatal\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d-\d{3}\.txt$)").match(fatal[0]).hasMatch(),
                 qPrintable(fatal[0]));

        const QStringList l = lines(logDir() + "/" + fatal[0]);
        const QString all = l.join('\n');
        QVERIFY(l.size() > 8);
        QCOMPARE(l[0], QString(57, '*'));
        QVERIFY(head().match(l[2]).captured(6) == "before the crash");
        if (fatalFirst)
            QVERIFY2(QRegularExpression(R"(^\[F\d+ .*\] fatal probe 7$)", QRegularExpression::MultilineOption).match(all).hasMatch(),
                     qPrintable(all));
        QVERIFY2(all.contains(QString("] crashed!!!----%1\n").arg(signal)), qPrintable(all));
        QVERIFY2(QRegularExpression(R"(^\[E\d+ [^\]]*\] org 0 : ".+"$)", QRegularExpression::MultilineOption).match(all).hasMatch(),
                 qPrintable(all));
        QVERIFY2(QRegularExpression(R"(^\[E\d+ [^\]]*\] \d+ )" + QRegularExpression::escape(function) + "$",
                                    QRegularExpression::MultilineOption)
                     .match(all)
                     .hasMatch(),
                 qPrintable(all));
        QVERIFY(l.last().endsWith("] " + QString(105, '*')));
        QVERIFY(l.last().startsWith("[F"));

        // Every line after the banner is a whole log line (the first crash
        // line carries a line break of its own); the numbers keep running and
        // the crash handler writes local time too.
        int last = -1;
        const QDateTime local = QDateTime::currentDateTimeUtc().addSecs(8 * 3600);
        for (int i = 2; i < l.size(); ++i) {
            if (l[i].isEmpty())
                continue;
            const auto m = head().match(l[i]);
            QVERIFY2(m.hasMatch(), qPrintable(l[i]));
            QVERIFY(m.captured(2).toInt() > last);
            last = m.captured(2).toInt();
            const QDateTime t = QDateTime::fromString(m.captured(3), "yyyyMMdd-HHmmss.zzz");
            QVERIFY2(qAbs(t.secsTo(QDateTime(local.date(), local.time()))) < 120, qPrintable(l[i]));
        }
    }
};

QTEST_GUILESS_MAIN(TstLogManager)
#include "tst_logmanager.moc"
