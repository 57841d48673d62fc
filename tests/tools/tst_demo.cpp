#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The run command's last step: a working folder from the template, the panel
// on a virtual screen, screenshots, and everything ended with the script.
class TstDemo : public QObject {
    Q_OBJECT

    static bool alive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

private slots:
    void runsAndEndsCleanly()
    {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString work = tmp.filePath("work");

        QProcess demo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        env.insert("BUILD_DIR", MP_BINARY_DIR);
        env.insert("MP_DEMO_SHOT_SECONDS", "1");
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray out;
        connect(&demo, &QProcess::readyRead, [&] { out += demo.readAll(); });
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
};

QTEST_GUILESS_MAIN(TstDemo)
#include "tst_demo.moc"
