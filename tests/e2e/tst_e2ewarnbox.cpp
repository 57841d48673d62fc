// The real panel on a display without a window manager, as on the machine:
// the warning box stands above the full-screen main window whether it was
// first shown before the window existed or while it runs, and a touch on its
// button reaches it.
#include "panelrun.h"
#include "xdisplay.h"

#include <QtTest>

namespace {

const QString kCamera = PanelRun::camera();
const QSize kBox(750, 370);

QString describe(const XDisplay& x)
{
    QStringList lines;
    for (const XDisplay::Window& w : x.stack())
        lines << QString("0x%1 %2x%3+%4+%5")
                     .arg(w.id, 0, 16)
                     .arg(w.geometry.width())
                     .arg(w.geometry.height())
                     .arg(w.geometry.x())
                     .arg(w.geometry.y());
    return "bottom to top: " + lines.join(", ");
}

// The panel with no IO board at its serial path: it starts and tells so on
// the warning box, shown before the main window.
bool startWithoutBoard(PanelRun& run, const QString& display)
{
    const QString scratch = QFileInfo(run.work).path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("MOULDPANEL_ON_PANEL");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("MOULDPANEL_ROOT", scratch + "/root");
    env.insert("MOULDPANEL_SERIAL", scratch + "/no-board");
    env.insert("MOULDPANEL_MVSIM_CAMERAS", kCamera);
    run.panel.setProcessEnvironment(env);
    run.panel.setWorkingDirectory(run.work);
    run.panel.setProcessChannelMode(QProcess::MergedChannels);
    run.panel.start(run.program, QStringList());
    if (!run.panel.waitForStarted(10000))
        return false;
    QDeadlineTimer deadline(60000);
    while (!run.output.contains("event loop running")) {
        if (deadline.hasExpired() || run.panel.state() != QProcess::Running)
            return false;
        run.panel.waitForReadyRead(100);
        run.output += run.panel.readAll();
    }
    return true;
}

} // namespace

class TstE2EWarnBox : public QObject {
    Q_OBJECT

private slots:
    void boxAboveTheWindow_data()
    {
        QTest::addColumn<bool>("beforeWindow");
        QTest::newRow("shown before the main window") << true;
        QTest::newRow("shown while the panel runs") << false;
    }
    void boxAboveTheWindow()
    {
        QFETCH(bool, beforeWindow);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        XDisplay x;
        QVERIFY(x.start(screen));
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {})), qPrintable(run.error));
        if (beforeWindow) {
            QVERIFY2(startWithoutBoard(run, x.name), run.output.right(3000).constData());
        } else {
            run.extraEnv.insert("QT_QPA_PLATFORM", "xcb");
            run.extraEnv.insert("DISPLAY", x.name);
            QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
            QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(screen) >= 0, 20000);
            QCOMPARE(x.indexOf(kBox), -1);
            // A board that falls silent is told on the warning box.
            QVERIFY(run.board.command("mute on"));
        }

        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) >= 0 && x.indexOf(screen) >= 0, qPrintable(describe(x)), 20000);
        QVERIFY2(x.indexOf(kBox) > x.indexOf(screen), qPrintable(describe(x)));
        const XDisplay::Window box = x.window(kBox);
        if (!beforeWindow)
            QTRY_COMPARE_WITH_TIMEOUT(x.focus(), box.id, 5000);

        // The confirm button, centred in the box's lower part.
        QVERIFY(x.click(box.geometry.center().x(), box.geometry.y() + 285));
        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) < 0, qPrintable(describe(x)), 10000);
        QVERIFY(x.indexOf(screen) >= 0);
        QCOMPARE(run.panel.state(), QProcess::Running);
    }
};

QTEST_MAIN(TstE2EWarnBox)
#include "tst_e2ewarnbox.moc"
