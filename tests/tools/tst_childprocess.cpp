#include "panelrun.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Running, not a zombie waiting for whoever adopted it.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : 'X';
    return state != 'Z' && state != 'X';
}

// The holder: a test process in the middle of its work. It starts what
// `what` names as a test does, prints "children" and their process ids, and
// waits to be killed.
int hold(const QString& what)
{
    QList<qint64> children;
    IOBoardSimClient board;
    PanelRun run;
    if (what == "board") {
        if (!board.start()) {
            std::printf("failed %s\n", qPrintable(board.error()));
            return 1;
        }
        children << board.processId();
    } else {
        run.screenSize = QSize(1024, 768);
        if (!run.prepare(PanelRun::setupArgs(1, {})) || !run.start(PanelRun::camera(), PanelWords::rest)) {
            std::printf("failed %s\n", qPrintable(run.error.left(2000)));
            return 1;
        }
        children << run.board.processId() << run.panel.processId();
    }
    QStringList ids;
    for (qint64 pid : children)
        ids << QString::number(pid);
    std::printf("children %s\n", qPrintable(ids.join(' ')));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

// The programs a test starts end with it, also when it is killed (as CTest
// kills a test past its time-out) and no destructor runs.
class TstChildProcess : public QObject {
    Q_OBJECT
private slots:
    void endsWithTheTestKilled_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("board simulator") << "board";
        QTest::newRow("panel and its board") << "panel";
    }
    void endsWithTheTestKilled()
    {
        QFETCH(QString, what);
        // The holder's temporary folders, which it has no chance to remove,
        // go into one of the test's own.
        QTemporaryDir holderTmp;
        QVERIFY(holderTmp.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", holderTmp.path());
        ChildProcess holder;
        holder.setProcessEnvironment(env);
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", what});
        QVERIFY(holder.waitForStarted(10000));
        QList<qint64> children;
        // Whatever the test leaves running is ended here, so that a failure
        // leaves nothing behind either.
        auto endAll = qScopeGuard([&] {
            if (holder.state() != QProcess::NotRunning) {
                holder.kill();
                holder.waitForFinished(10000);
            }
            for (qint64 pid : children)
                if (running(pid))
                    ::kill(pid_t(pid), SIGKILL);
        });
        QDeadlineTimer deadline(240000);
        QString line;
        while (!line.startsWith("children ") && !line.startsWith("failed ")) {
            QVERIFY2(!deadline.hasExpired() && holder.state() == QProcess::Running, "the holder did not start its children");
            if (holder.canReadLine())
                line = QString::fromLocal8Bit(holder.readLine()).trimmed();
            else
                holder.waitForReadyRead(100);
        }
        QVERIFY2(line.startsWith("children "), qPrintable(line));
        for (const QString& id : line.mid(9).split(' ', Qt::SkipEmptyParts))
            children << id.toLongLong();
        QCOMPARE(children.size(), what == "board" ? 1 : 2);
        for (qint64 pid : children)
            QVERIFY(running(pid));

        QCOMPARE(::kill(pid_t(holder.processId()), SIGKILL), 0);
        QVERIFY(holder.waitForFinished(10000));
        auto left = [&] {
            QStringList ids;
            for (qint64 pid : children)
                if (running(pid))
                    ids << QString::number(pid);
            return ids;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(left().isEmpty(), qPrintable("still running: " + left().join(' ')), 20000);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QGuiApplication app(argc, argv);
        return hold(QString::fromLocal8Bit(argv[2]));
    }
    QGuiApplication app(argc, argv);
    TstChildProcess test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_childprocess.moc"
