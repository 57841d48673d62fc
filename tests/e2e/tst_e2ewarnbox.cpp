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
// The panel's quiet time after a screen it was not asked for (TouchGuard).
constexpr qint64 kQuietMs = 500;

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
            run.showOn(x.name);
            QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
            QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(screen) >= 0, 20000);
            QCOMPARE(x.indexOf(kBox), -1);
            // A board that falls silent is told on the warning box.
            QVERIFY(run.board.command("mute on"));
        }

        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) >= 0 && x.indexOf(screen) >= 0, qPrintable(describe(x)), 20000);
        QElapsedTimer seen;
        seen.start();
        QVERIFY2(x.indexOf(kBox) > x.indexOf(screen), qPrintable(describe(x)));
        const XDisplay::Window box = x.window(kBox);
        if (!beforeWindow)
            QTRY_COMPARE_WITH_TIMEOUT(x.focus(), box.id, 5000);

        // The confirm button, centred in the box's lower part; touched once
        // the box has stood for the half second in which a touch could still
        // have been meant for the screen beneath (the panel saw the box come
        // up before it was seen here).
        QTRY_VERIFY_WITH_TIMEOUT(seen.hasExpired(kQuietMs), 5000);
        QVERIFY(x.click(box.geometry.center().x(), box.geometry.y() + 285));
        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) < 0, qPrintable(describe(x)), 10000);
        QVERIFY(x.indexOf(screen) >= 0);
        QCOMPARE(run.panel.state(), QProcess::Running);
    }

    // A running board falls silent: the panel tells it is lost (not that it
    // failed to start), and the box goes by itself once the board answers.
    void lostBoardToldAndWithdrawn()
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        XDisplay x;
        QVERIFY(x.start(screen));
        PanelRun run;
        QVERIFY2(run.prepare(PanelRun::setupArgs(1, {})), qPrintable(run.error));
        run.showOn(x.name);
        QVERIFY2(run.start(kCamera, PanelWords::rest), qPrintable(run.error));
        QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(screen) >= 0, 20000);
        QCOMPARE(x.indexOf(kBox), -1);

        QVERIFY(run.board.command("mute on"));
        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) >= 0, qPrintable(describe(x)), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(run.log().contains("IO board fault shown to the operator: the board is lost (silent)"), 5000);
        QVERIFY(!run.log().contains("IO initialization failed"));

        QVERIFY(run.board.command("mute off"));
        QTRY_VERIFY2_WITH_TIMEOUT(x.indexOf(kBox) < 0, qPrintable(describe(x) + "\n" + run.log().right(2000)), 20000);
        QVERIFY(run.log().contains("IO board notice withdrawn: the board answers again"));
        QCOMPARE(run.panel.state(), QProcess::Running);
    }
};

QTEST_MAIN(TstE2EWarnBox)
#include "tst_e2ewarnbox.moc"
