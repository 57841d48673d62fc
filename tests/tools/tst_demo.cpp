#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

// The run command's last step: a working folder from the template, the panel
// on a virtual screen, screenshots, and everything ended with the script.
class TstDemo : public QObject {
    Q_OBJECT

    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

    // Gone, or dead and waiting for its parent to collect it.
    static bool ended(qint64 pid)
    {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
    }

    // The processes of a session, zombies included: "pid state command".
    static QStringList sessionMembers(qint64 session)
    {
        QStringList members;
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool numeric = false;
            entry.toLongLong(&numeric);
            if (!numeric)
                continue;
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')');
            // After the command: state, parent, group, session, ...
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (close < 0 || fields.size() < 4 || fields.at(3).toLongLong() != session)
                continue;
            members << entry + ' ' + fields.at(0) + ' ' + line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        }
        return members;
    }

    // The demo without a display (virtual screen and screenshots, one a
    // second) on this build; its output collected in out.
    void prepare(QProcess& demo, QByteArray& out)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("BUILD_DIR", MP_BINARY_DIR);
        env.insert("MP_DEMO_SHOT_SECONDS", "1");
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        connect(&demo, &QProcess::readyRead, [&] { out += demo.readAll(); });
    }

private slots:
    void runsAndEndsCleanly()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString work = tmp.filePath("work");

        ChildProcess demo;
        QByteArray out;
        prepare(demo, out);
        demo.start("bash", {RUN_DEMO, work});
        QVERIFY(demo.waitForStarted(10000));

        const QRegularExpression running(R"(mouldpanel running \(pid (\d+)\))");
        QTRY_VERIFY2_WITH_TIMEOUT(running.match(QString::fromUtf8(out)).hasMatch() || demo.state() == QProcess::NotRunning,
                                  out.constData(), 60000);
        const qint64 panel = running.match(QString::fromUtf8(out)).captured(1).toLongLong();
        QVERIFY2(alive(panel), out.constData());
        QVERIFY(out.contains("laid out a fresh working folder"));
        QVERIFY(QFile::exists(work + "/images/background.png"));

        const QString shot = work + "/screenshot.png";
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(shot), out.constData(), 60000);
        QCOMPARE(QImage(shot).size(), QSize(1920, 1080));
        QTRY_VERIFY_WITH_TIMEOUT(QFile(work + "/cnt_net/workspace/LOG/log.txt").size() > 0, 30000);
        QVERIFY(alive(panel));

        demo.terminate();
        QVERIFY2(demo.waitForFinished(30000), out.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!alive(panel), 10000);

        // A second start keeps the folder the panel wrote to.
        QFile mark(work + "/kept.txt");
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        out.clear();
        demo.start("bash", {RUN_DEMO, work});
        QTRY_VERIFY2_WITH_TIMEOUT(running.match(QString::fromUtf8(out)).hasMatch() || demo.state() == QProcess::NotRunning,
                                  out.constData(), 60000);
        QVERIFY(out.contains("using the working folder as it is"));
        QVERIFY(QFile::exists(work + "/kept.txt"));
        const qint64 second = running.match(QString::fromUtf8(out)).captured(1).toLongLong();
        demo.terminate();
        QVERIFY(demo.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(second), 10000);
    }

    // A reboot that the panel asks for off the panel is only written to
    // commands.log; the demo then ends the panel and starts it again.
    void restartsThePanelOnAReboot()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString work = tmp.filePath("work");
        ChildProcess demo;
        QByteArray out;
        prepare(demo, out);
        demo.start("bash", {RUN_DEMO, work});
        QVERIFY(demo.waitForStarted(10000));
        // Whatever fails, the demo ends with everything it started.
        const auto stopDemo = qScopeGuard([&demo] {
            if (demo.state() != QProcess::NotRunning) {
                demo.terminate();
                demo.waitForFinished(30000);
            }
        });
        const QRegularExpression running(R"(mouldpanel running \(pid (\d+)\))");
        const auto panels = [&] {
            QList<qint64> pids;
            for (auto it = running.globalMatch(QString::fromUtf8(out)); it.hasNext();)
                pids << it.next().captured(1).toLongLong();
            return pids;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(panels().size() == 1 || demo.state() == QProcess::NotRunning, out.constData(), 60000);
        const qint64 first = panels().value(0);
        QVERIFY2(alive(first), out.constData());

        // What the panel writes when a language switch asks for the reboot.
        QFile log(work + "/commands.log");
        QVERIFY(log.open(QIODevice::Append));
        log.write("reboot\n");
        log.close();
        QTRY_VERIFY2_WITH_TIMEOUT(panels().size() == 2, out.constData(), 60000);
        QVERIFY(out.contains("the panel asked for a reboot"));
        const qint64 second = panels().value(1);
        QVERIFY(second != first);
        QTRY_VERIFY_WITH_TIMEOUT(ended(first), 10000);
        QVERIFY(alive(second));

        demo.terminate();
        QVERIFY2(demo.waitForFinished(30000), out.constData());
        QTRY_VERIFY_WITH_TIMEOUT(!alive(second), 10000);
    }

    // The script ends everything it started, the screenshot loop and its
    // current sleep included, however it is stopped: SIGTERM, Ctrl-C (SIGINT
    // to the terminal's process group), SIGHUP, and SIGTERM when it was
    // started in the background by another script (which makes it ignore
    // SIGINT). Each start is a session of its own, so that anything left
    // behind is found even after it was re-parented.
    void endsEverythingItStarted_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toGroup");
        const QString foreground = R"(echo $$; exec bash "$0" "$1")";
        // The starting shell hands its own end on to the script, so that a
        // test that is killed leaves no demo behind (the test signals the
        // script itself).
        const QString background = R"(bash "$0" "$1" & s=$!; trap 'kill $s' TERM; echo $s; wait)";
        QTest::newRow("SIGTERM") << foreground << int(SIGTERM) << false;
        QTest::newRow("Ctrl-C") << foreground << int(SIGINT) << true;
        QTest::newRow("SIGHUP") << foreground << int(SIGHUP) << false;
        QTest::newRow("SIGTERM, started in the background") << background << int(SIGTERM) << false;
    }

    void endsEverythingItStarted()
    {
        QFETCH(QString, start);
        QFETCH(int, signal);
        QFETCH(bool, toGroup);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString work = tmp.filePath("work");

        ChildProcess demo;
        QByteArray out;
        prepare(demo, out);
        demo.start("setsid", {"bash", "-c", start, RUN_DEMO, work});
        QVERIFY(demo.waitForStarted(10000));
        QTRY_VERIFY2_WITH_TIMEOUT(out.contains('\n') || demo.state() == QProcess::NotRunning, out.constData(), 10000);
        const qint64 script = out.left(out.indexOf('\n')).trimmed().toLongLong();
        QVERIFY2(alive(script), out.constData());
        const qint64 session = ::getsid(pid_t(script));
        QVERIFY(session > 0);

        // Running in full: the panel up and the screenshot loop at work.
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(work + "/screenshot.png") || !alive(script), out.constData(), 60000);
        QVERIFY2(out.contains("mouldpanel running"), out.constData());
        const QStringList running = sessionMembers(session);
        QVERIFY2(running.size() >= 5, qPrintable(running.join('\n'))); // script, board, screen, panel, loop

        QCOMPARE(::kill(pid_t(toGroup ? -script : script), signal), 0);
        QTRY_VERIFY2_WITH_TIMEOUT(ended(script), out.constData(), 30000);
        // Nothing of the demo is left once the script has ended (the leader
        // of the background start ends right after it).
        QStringList left = sessionMembers(session).filter(QRegularExpression(QString("^(?!%1 )").arg(session)));
        left = left.filter(QRegularExpression(QString("^(?!%1 )").arg(script)));
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n') + '\n' + out));
        QTRY_VERIFY_WITH_TIMEOUT(demo.state() == QProcess::NotRunning, 10000);
        QVERIFY(sessionMembers(session).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstDemo)
#include "tst_demo.moc"
