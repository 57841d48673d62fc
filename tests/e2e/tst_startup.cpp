/*
 * Runs the built program as a child process in a fresh working folder made by the mkworkdir tool,
 * with the off-screen platform, a serial path where nothing exists and one simulated camera. The
 * test waits until standard error reports the event loop is running, then inspects what start-up
 * left on disk. It checks the log file's header lines, the network config's version and camera
 * count, and the config keys that must survive start-up. Last, it checks the recorded host
 * commands, then kills the panel, which does not exit by itself.
 */
#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The whole program started as on a newly installed panel: a working folder
// laid out by mkworkdir, the off-screen platform, no panel hardware.
class TstStartup : public QObject {
    Q_OBJECT

    static QStringList lines(const QString& path)
    {
        // A missing or unreadable file gives an empty list, so the size check later fails cleanly
        // instead of indexing out of range.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // SkipEmptyParts drops the empty piece after the final newline, so log[0] to log[2] are
        // the first three real lines.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void startsAndRuns_data()
    {
        QTest::addColumn<bool>("withImages");
        QTest::addColumn<QByteArray>("config"); // empty: no "cnt_net/config.json" before the start
        QTest::newRow("fresh working folder") << true << QByteArray();
        QTest::newRow("without images") << false << QByteArray();
        QTest::newRow("network settings kept") << true << QByteArray(R"({"devicename":"a","serveraddr":"1.2.3.4"})");
    }

    void startsAndRuns()
    {
        QFETCH(bool, withImages);
        QFETCH(QByteArray, config);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString work = tmp.filePath("work");
        QProcess make;
        make.start(MKWORKDIR, {work});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        // This row proves start-up copes with no images folder; removeRecursively also fails the
        // test if the folder was never made.
        if (!withImages)
            QVERIFY(QDir(work + "/images").removeRecursively());
        // Written before the start so the later checks can tell whether start-up kept these keys
        // while adding its own.
        if (!config.isEmpty()) {
            QVERIFY(QDir().mkpath(work + "/cnt_net"));
            QFile f(work + "/cnt_net/config.json");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config);
        }

        ChildProcess panel;
        panel.setWorkingDirectory(work);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("MOULDPANEL_ON_PANEL");
        env.insert("MOULDPANEL_ROOT", tmp.filePath("root"));
        env.insert("MOULDPANEL_SERIAL", tmp.filePath("no-serial-device"));
        // One stand-in camera: without any, the start asks whether to clear
        // the stored camera serial numbers and waits for the answer.
        env.insert("MOULDPANEL_MVSIM_CAMERAS", "STARTUP1,size=320x240");
        panel.setProcessEnvironment(env);
        QByteArray errors;
        // Connected before start() so no early output is lost; the readiness marker is looked for
        // on this stream.
        connect(&panel, &QProcess::readyReadStandardError, [&] { errors += panel.readAllStandardError(); });
        panel.start(MOULDPANEL, QStringList());
        QVERIFY(panel.waitForStarted(10000));

        // Also stops on early exit, so a crash fails at once with the collected standard error
        // instead of after 60 s.
        QTRY_VERIFY2_WITH_TIMEOUT(errors.contains("event loop running") || panel.state() == QProcess::NotRunning,
                                  errors.constData(), 60000);
        QCOMPARE(panel.state(), QProcess::Running);

        const QStringList log = lines(work + "/cnt_net/workspace/LOG/log.txt");
        QVERIFY(log.size() >= 3);
        QCOMPARE(log[0], QString(57, '*'));
        QVERIFY2(QRegularExpression(R"(^create newlog version 17\.0\.4\.18 \d{8}-\d{6}\.\d{3}$)").match(log[1]).hasMatch(),
                 qPrintable(log[1]));
        QVERIFY2(QRegularExpression(R"(^\[I\d+ \d{8}-\d{6}\.\d{3} [^\]]*:\d+\] application 2\.5\.0  release$)").match(log[2]).hasMatch(),
                 qPrintable(log[2]));

        QFile json(work + "/cnt_net/config.json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(o.value("version").toString(), QString("17.0.4.18"));
        QVERIFY(o.value("camcount").isDouble());
        // Equal only when the stored number has no fractional part, e.g. 1 passes and 1.5 fails.
        QCOMPARE(o.value("camcount").toDouble(), double(o.value("camcount").toInt()));
        if (!config.isEmpty()) {
            QCOMPARE(o.value("devicename").toString(), QString("a"));
            QCOMPARE(o.value("serveraddr").toString(), QString("1.2.3.4"));
        }

        // Off the panel, what start-up would have done to the host is only recorded.
        // (The monitoring client ends its programs on a thread of its own.)
        auto commands = [&work] {
            QFile f(work + "/commands.log");
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // QTRY because the line may be written after the readiness marker.
        QTRY_VERIFY_WITH_TIMEOUT(commands().contains("killall -9 pynet_monitor\n"), 10000);

        // Kill and reap before the function returns.
        panel.kill();
        QVERIFY(panel.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
