#include "comlink.h"
#include "ioreplydecoder.h"
#include "logcapture.h"
#include "main.h"
#include "qextserialbase.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Warnings that would mean the port is still tied to an event loop.
QStringList threadWarnings()
{
    return LogCapture::texts("QSocketNotifier") + LogCapture::texts("different thread") + LogCapture::texts("QObject");
}

// Both ends of a pseudo-terminal: the link opens the slave by its name, the
// test plays the board on the master.
struct PtyPair {
    int master = -1;
    QString slave;
    PtyPair()
    {
        int s = -1;
        char name[256];
        if (::openpty(&master, &s, name, nullptr, nullptr) != 0)
            return;
        ::close(s);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        slave = QString::fromLocal8Bit(name);
    }
    ~PtyPair() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    QByteArray readAll()
    {
        QByteArray got;
        char buf[256];
        ssize_t n;
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            got.append(buf, int(n));
        return got;
    }
    // Reads until `count` bytes came, for at most five seconds.
    QByteArray readBytes(int count)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        while (got.size() < count && !deadline.hasExpired()) {
            got += readAll();
            if (got.size() < count)
                QTest::qWait(1);
        }
        return got;
    }
    void write(const QByteArray& bytes) { QCOMPARE(::write(master, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size())); }
};

QByteArray bytes(const char* spacedHex)
{
    return QByteArray::fromHex(QByteArray(spacedHex).replace(' ', ""));
}

} // namespace

// The serial link to the IO board on a real pseudo-terminal.
class TstComLink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ComSetRetryInterval(3000); }
    void init()
    {
        qunsetenv("MOULDPANEL_SERIAL");
        gisCOM = 0;
    }
    void cleanup()
    {
        delete gpCom;
        gpCom = nullptr;
    }

    // The frames appear byte for byte and the line is set up as the board
    // expects it: 115200 8N1, no flow control, no carrier needed.
    void framesOnTheWire()
    {
        PtyPair pty;
        QVERIFY(!pty.slave.isEmpty());
        qputenv("MOULDPANEL_SERIAL", pty.slave.toLocal8Bit());
        gisCOM = 3;
        ComInit();
        QVERIFY(ComIsOpen());
        QCOMPARE(gpCom->portName(), pty.slave);
        QCOMPARE(gpCom->queryMode(), QextSerialBase::Polling);

        termios t{};
        QCOMPARE(::tcgetattr(pty.master, &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B115200));
        QCOMPARE(cfgetispeed(&t), speed_t(B115200));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(!(t.c_cflag & PARENB));
        QVERIFY(!(t.c_cflag & CSTOPB));
        QVERIFY(!(t.c_cflag & CRTSCTS));
        QVERIFY(!(t.c_iflag & (IXON | IXOFF)));
        QVERIFY(t.c_cflag & CLOCAL);
        QVERIFY(t.c_cflag & CREAD);
        QVERIFY(!(t.c_lflag & (ICANON | ECHO)));
        QCOMPARE(gpCom->settings().Timeout_Millisec, 1L);

        QVERIFY(ComSend(2, 0));
        QVERIFY(ComSend(3, 0));
        QVERIFY(ComSend(4, 0));
        QVERIFY(ComSend(1, 0x105));
        QVERIFY(ComSend(1, 0x1FFFF));
        const QByteArray expected = bytes("5F 02 00 00 61 F5"
                                          "5F 03 00 00 62 F5"
                                          "5F 04 00 00 63 F5"
                                          "5F 01 05 01 66 F5"
                                          "5F 01 FF FF 5E F5");
        QCOMPARE(pty.readBytes(expected.size()).toHex(' '), expected.toHex(' '));
    }

    // Replies come in raw: no byte is translated or swallowed by the line
    // discipline (0x0D, 0x11, 0x13, 0x7F would be in a cooked line).
    void repliesArriveRaw()
    {
        PtyPair pty;
        QVERIFY(ComInit(pty.slave));
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        pty.write(all);
        QByteArray got;
        auto readSome = [&] {
            char buf[512];
            const qint64 n = gpCom->read(buf, qMin<qint64>(gpCom->bytesAvailable(), sizeof buf));
            if (n > 0)
                got.append(buf, int(n));
            return got.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readSome() >= 256, 5000);
        QCOMPARE(got, all);
    }

    // A device that cannot be opened is told, once, and opened as soon as
    // it can be.
    void missingDeviceIsReportedAndRetried()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("ttyIO");
        QSignalSpy failed(ComStatus(), &ComLinkStatus::failed);
        QSignalSpy opened(ComStatus(), &ComLinkStatus::opened);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("IO initialization failed: serial device .*ttyIO"));
        QVERIFY(!ComInit(name));
        QVERIFY(!ComIsOpen());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), name);
        QVERIFY(!failed.first().at(1).toString().isEmpty());
        QVERIFY(!ComSend(2, 0));

        ComSetRetryInterval(60000);
        QVERIFY(!ComRetryOpen()); // nothing there yet
        QCOMPARE(opened.count(), 0);
        // The device appears: it is opened at the next attempt, however long
        // the interval for a device that refuses to open.
        PtyPair pty;
        QVERIFY(QFile::link(pty.slave, name));
        QVERIFY(ComRetryOpen());
        ComSetRetryInterval(3000);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(failed.count(), 1);
        // The settings made while it was closed hold on the opened port.
        termios t{};
        QCOMPARE(::tcgetattr(pty.master, &t), 0);
        QCOMPARE(cfgetospeed(&t), speed_t(B115200));
        QVERIFY(!(t.c_cflag & CRTSCTS));
        QVERIFY(ComSend(2, 0));
        QCOMPARE(pty.readBytes(6), bytes("5F 02 00 00 61 F5"));
    }

    // A device whose name is there but whose open hangs up (EIO: a pulled
    // adapter's node not yet removed, a line not ready at its other end) is
    // on its way out or back, and is tried again soon; one that refuses (a
    // lock held by another program) waits out the retry interval.
    void unopenableDeviceRetry_data()
    {
        QTest::addColumn<bool>("hangsUp");
        QTest::newRow("hangs up") << true;
        QTest::newRow("locked by another program") << false;
    }
    void unopenableDeviceRetry()
    {
        QFETCH(bool, hangsUp);
        // A pseudo-terminal whose slave is not yet unlocked: opening the
        // slave fails with EIO, as a hung-up line does.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(master >= 0);
        auto closeMaster = qScopeGuard([master] { ::close(master); });
        QCOMPARE(::grantpt(master), 0);
        QTemporaryDir dir;
        const QString name = dir.filePath("ttyIO");
        QVERIFY(QFile::link(QString::fromLocal8Bit(::ptsname(master)), name));
        // The port's lock file: "LCK.." and the path with '/' as '_'.
        const QString lockDir = QFileInfo("/var/lock").isWritable() ? "/var/lock" : "/run/lock";
        QLockFile other(lockDir + "/LCK.." + QString(name).replace('/', '_'));
        if (!hangsUp) {
            QCOMPARE(::unlockpt(master), 0);
            QVERIFY(other.tryLock());
        }
        ComSetRetryInterval(60 * 60 * 1000);
        auto restoreInterval = qScopeGuard([] { ComSetRetryInterval(3000); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("IO initialization failed: serial device .*ttyIO"));
        QVERIFY(!ComInit(name));
        QCOMPARE(gpCom->openFoundNoDevice(), hangsUp);

        // The device becomes usable.
        if (hangsUp)
            QCOMPARE(::unlockpt(master), 0);
        else
            other.unlock();
        if (hangsUp) {
            QTRY_VERIFY_WITH_TIMEOUT(ComRetryOpen(), 5000);
        } else {
            // Well past the short pause of a hung-up device, still within
            // the interval.
            QDeadlineTimer watch(500);
            while (!watch.hasExpired()) {
                QVERIFY(!ComRetryOpen());
                QTest::qWait(5);
            }
            ComSetRetryInterval(0);
            QVERIFY(ComRetryOpen());
        }
        QVERIFY(ComSend(2, 0));
        QByteArray got;
        auto readSome = [&] {
            char buf[16];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                got.append(buf, int(n));
            return got.size();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readSome() >= 6, 5000);
        QCOMPARE(got, bytes("5F 02 00 00 61 F5"));
    }

    // A device that goes away (the board's USB adapter pulled, the simulator
    // ended) closes the port and counts as a new outage.
    void lostDeviceIsReported()
    {
        PtyPair pty;
        QVERIFY(ComInit(pty.slave));
        QSignalSpy failed(ComStatus(), &ComLinkStatus::failed);
        pty.closeMaster();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("serial port .* lost"));
        QCOMPARE(gpCom->bytesAvailable(), qint64(0));
        QVERIFY(!ComIsOpen());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("IO initialization failed"));
        QVERIFY(!ComRetryOpen());
        QCOMPARE(failed.count(), 1);
        QVERIFY(!ComRetryOpen());
        QCOMPARE(failed.count(), 1);
    }

    // The port opened on this thread is polled and written on another, as the
    // IO poller does, without anything reading behind its back.
    void pollingFromAnotherThread()
    {
        PtyPair pty;
        QVERIFY(ComInit(pty.slave));
        LogCapture log;
        log.start(true);
        const QByteArray reply = bytes("5F 02 81 02 05 01 EA F5");
        pty.write(reply);
        // The event loop of the opening thread runs while the bytes arrive
        // and must not take them.
        QTRY_COMPARE_WITH_TIMEOUT(gpCom->bytesAvailable(), qint64(reply.size()), 5000);
        QCoreApplication::processEvents();
        QCOMPARE(gpCom->bytesAvailable(), qint64(reply.size()));

        int table[IOReplyDecoder::kValueCount] = {};
        IOReplyDecoder decoder(table);
        int input = -1;
        bool sent = false;
        QThread* poller = QThread::create([&] {
            QDeadlineTimer deadline(5000);
            while (decoder.pending() + decoder.readFrom(gpCom) < reply.size() && !deadline.hasExpired())
                QThread::msleep(1);
            decoder.scan(0x105);
            input = decoder.inputWord();
            sent = ComSend(2, 0);
            gpCom->close();
        });
        poller->start();
        QVERIFY(poller->wait(10000));
        delete poller;
        log.stop();
        QCOMPARE(input, 0x281);
        QVERIFY(sent);
        QCOMPARE(pty.readBytes(6), bytes("5F 02 00 00 61 F5"));
        const QStringList warnings = threadWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TstComLink)
#include "tst_comlink.moc"
