#include "main.h"
#include "mojuwizardbase.h"
#include "paramcheck.h"
#include "paramdatabases.h"
#include "paramfixture.h"
#include "paramstore.h"
#include "process.h"
#include "wizardpara.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>
#include <cstring>

// Start-up's databases: opened as the main window's connections, and put
// back from the factory set when missing or unreadable; the factory set.
class TstParamDatabases : public QObject {
    Q_OBJECT
    ParamFolder* folder = nullptr;

    static QStringList commands()
    {
        QFile f(PanelProcess::commandLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // A second program takes an exclusive lock on file and keeps it for ms
    // milliseconds, or until its input is closed when ms is negative.
    static bool holdLock(QProcess& lock, const QString& file, int ms)
    {
        lock.start(SQLITELOCK, {file, QString::number(ms)});
        if (!lock.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!lock.canReadLine() && lock.state() == QProcess::Running && !deadline.hasExpired())
            lock.waitForReadyRead(100);
        return lock.readLine().trimmed() == "locked";
    }
    // A database whose first page (the schema) is intact and whose third is
    // overwritten: it opens, but fails the quick check.
    static QByteArray failingQuickCheck(QByteArray db)
    {
        constexpr int kPage = 4096;
        if (db.size() >= 3 * kPage)
            db.replace(2 * kPage, kPage, QByteArray(kPage, char(0x5a)));
        return db;
    }
    // A complete working folder: factory set and its copies, record template.
    static void prepareFolder()
    {
        QVERIFY(generateFactoryParams("."));
        QVERIFY(ParamFolder::sql("RECORDNULL.db", {"create table RECORD(time text, level text, info text)"}));
        QSqlDatabase::database("raw", false).close();
        QVERIFY(QFile::copy("paraGroup/default/PARAM.db", "PARAM.db"));
        QVERIFY(QFile::copy("paraGroup/default/SN.db", "SN.db"));
        QVERIFY(QFile::copy("RECORDNULL.db", "RECORD.db"));
    }

private slots:
    void init()
    {
        qunsetenv("MOULDPANEL_ON_PANEL");
        folder = new ParamFolder;
        QVERIFY(folder->valid());
        prepareFolder();
    }
    void cleanup()
    {
        delete folder;
        folder = nullptr;
    }

    void completeFolderOpensAsItIs()
    {
        MoJuWizardBase win;
        const auto r = ParamDatabases::open(&win);
        QVERIFY(r.allOpen);
        QVERIFY(!r.paramReplaced && !r.recordReplaced && !r.serialReplaced && !r.rebootRequested);
        QVERIFY(commands().isEmpty());
        QVERIFY(win.paramQuery.exec("select count(*) from sysparam") && win.paramQuery.next());
        QCOMPARE(win.paramQuery.value(0).toInt(), 21);
        QVERIFY(win.snQuery.exec("select count(*) from sysparam") && win.snQuery.next());
        QCOMPARE(win.snQuery.value(0).toInt(), 8);
    }

    // Which file is broken, how, and the warnings the operator is shown.
    void replacement_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("damage"); // "<missing>": removed
        QTest::addColumn<QString>("warning");   // message/language
        QTest::newRow("PARAM.db missing") << "PARAM.db" << QByteArray("<missing>") << "160/1";
        QTest::newRow("PARAM.db not a database") << "PARAM.db" << QByteArray(4096, 'x') << "160/1";
        QTest::newRow("PARAM.db empty") << "PARAM.db" << QByteArray() << "160/1";
        QTest::newRow("PARAM.db fails the quick check") << "PARAM.db" << QByteArray("<quick check>") << "160/1";
        QTest::newRow("SN.db missing") << "SN.db" << QByteArray("<missing>") << "160/0";
        QTest::newRow("SN.db not a database") << "SN.db" << QByteArray("garbage garbage garbage") << "160/0";
        QTest::newRow("RECORD.db missing") << "RECORD.db" << QByteArray("<missing>") << "135/1";
    }
    void replacement()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, damage);
        QFETCH(QString, warning);
        if (damage == "<quick check>")
            damage = failingQuickCheck(bytes(file));
        QVERIFY(QFile::remove(file));
        if (damage != "<missing>")
            write(file, damage);
        gLan = 0;
        QStringList warnings;
        const auto r = ParamDatabases::open(nullptr, [&](int message, int language) {
            warnings << QString("%1/%2").arg(message).arg(language);
        });
        QCOMPARE(warnings, QStringList{warning});
        QVERIFY(r.allOpen);
        QVERIFY(r.rebootRequested);
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
        QVERIFY(!QFile::exists(file + ".new"));
        QCOMPARE(r.paramReplaced, file == "PARAM.db");
        QCOMPARE(r.serialReplaced, file == "SN.db");
        QCOMPARE(r.recordReplaced, file == "RECORD.db");
        // Off the panel the restart is only recorded.
        const QString log = commands().join('\n');
        QVERIFY2(log.contains("sync") && log.contains("reboot"), qPrintable(log));
        if (damage != "<missing>") {
            QFile aside(file + ".damaged");
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), damage);
        }
        if (file != "RECORD.db")
            QCOMPARE(ParamFolder::rowCount(file), file == "PARAM.db" ? 21 : 8);
    }

    void missingParamLoadsFactorySettings()
    {
        QVERIFY(QFile::remove("PARAM.db"));
        ParamDatabases::open(nullptr);
        WizardPara p;
        p.LoadDatafromFile();
        const WizardPara factory = factoryParams();
        QCOMPARE(p.exposeTime[0], factory.exposeTime[0]);
        QCOMPARE(p.noInputTime, factory.noInputTime);
        QCOMPARE(gLan, kFactoryLanguage);
    }

    // A database another program holds locked is waited for, then reported
    // and left exactly as it is: never set aside, never replaced, no restart,
    // and the panel's fallback values are never written over it.
    void lockedDatabaseIsKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("PARAM.db") << "PARAM.db";
        QTest::newRow("SN.db") << "SN.db";
        QTest::newRow("RECORD.db") << "RECORD.db";
    }
    void lockedDatabaseIsKept()
    {
        QFETCH(QString, file);
        const QByteArray before = bytes(file);
        QProcess lock;
        QVERIFY(holdLock(lock, file, -1));
        QStringList warnings;
        const auto r = ParamDatabases::open(
            nullptr, [&](int message, int language) { warnings << QString("%1/%2").arg(message).arg(language); }, 300);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(' ')));
        QVERIFY(!r.paramReplaced && !r.recordReplaced && !r.serialReplaced);
        QVERIFY(!r.rebootRequested);
        QCOMPARE(r.problems.size(), 1);
        QCOMPARE(r.problems.first(), file + " is locked by another program");
        QVERIFY(!commands().join('\n').contains("reboot"));
        QVERIFY(!QFile::exists(file + ".damaged"));
        lock.closeWriteChannel();
        QVERIFY(lock.waitForFinished(10000));
        QCOMPARE(lock.exitCode(), 0);
        if (file == "PARAM.db") {
            WizardPara p;
            p.LoadDatafromFile(); // the lock is gone: the stored values are read
            QCOMPARE(p.tempNum, factoryParams().tempNum);
            p.tempNum = 77;
            QVERIFY(!p.SaveDatatoFile());
        }
        QCOMPARE(bytes(file), before);
    }

    // A lock that goes within the wait costs only the wait.
    void lockGoneWithinTheWait()
    {
        QProcess lock;
        QVERIFY(holdLock(lock, "PARAM.db", 300));
        const auto r = ParamDatabases::open(nullptr);
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
        QVERIFY(r.allOpen);
        QVERIFY(!r.paramReplaced && !r.rebootRequested);
        QVERIFY(lock.waitForFinished(10000));
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
        QVERIFY(!QFile::exists("PARAM.db.damaged"));
    }

    // A repair without a usable default copy: the live file stays as it was
    // (a missing one is not replaced by an empty one), no restart is asked
    // for (it would find the same fault and restart again), the operator is
    // told, and the start goes on with the built-in defaults.
    void failedRepairNeverReboots_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("live");    // "<missing>": removed
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("factory"); // "<missing>": removed
        QTest::addColumn<QString>("problem");
        const QByteArray missing("<missing>");
        const QByteArray garbage(4096, 'x');
        const QString param = "paraGroup/default/PARAM.db";
        QTest::newRow("PARAM.db missing, no factory copy")
            << "PARAM.db" << missing << param << missing << "PARAM.db is missing; its default copy is missing";
        QTest::newRow("PARAM.db missing, factory copy not a database")
            << "PARAM.db" << missing << param << garbage << "PARAM.db is missing; its default copy is damaged";
        QTest::newRow("PARAM.db missing, factory copy empty")
            << "PARAM.db" << missing << param << QByteArray() << "PARAM.db is missing; its default copy is damaged";
        QTest::newRow("PARAM.db damaged, no factory copy")
            << "PARAM.db" << garbage << param << missing << "PARAM.db is damaged; its default copy is missing";
        QTest::newRow("SN.db missing, no factory copy")
            << "SN.db" << missing << "paraGroup/default/SN.db" << missing << "SN.db is missing; its default copy is missing";
        QTest::newRow("RECORD.db missing, no template")
            << "RECORD.db" << missing << "RECORDNULL.db" << missing << "RECORD.db is missing; its default copy is missing";
    }
    void failedRepairNeverReboots()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, live);
        QFETCH(QString, source);
        QFETCH(QByteArray, factory);
        QFETCH(QString, problem);
        QVERIFY(QFile::remove(file));
        if (live != "<missing>")
            write(file, live);
        QVERIFY(QFile::remove(source));
        if (factory != "<missing>")
            write(source, factory);

        QStringList warnings;
        const auto r = ParamDatabases::open(nullptr, [&](int message, int) { warnings << QString::number(message); });
        QCOMPARE(warnings.size(), 1); // the operator is told before the repair is tried
        QVERIFY(!r.paramReplaced && !r.recordReplaced && !r.serialReplaced);
        QVERIFY(!r.rebootRequested);
        QVERIFY(!commands().join('\n').contains("reboot"));
        QCOMPARE(r.allOpen, live != "<missing>"); // a kept file opens read-only
        QCOMPARE(r.problems, QStringList{problem});
        QCOMPARE(bytes(file), live);
        QVERIFY(!QFile::exists(file + ".new"));
        QVERIFY(!QFile::exists(file + ".damaged"));

        if (file == "PARAM.db") {
            WizardPara p;
            p.LoadDatafromFile(); // defaults and checks, no crash
            QCOMPARE(p.tempNum, 10);
            QVERIFY(!p.SaveDatatoFile());
            QCOMPARE(bytes(file), live);
        }
        // The next start finds the same fault and again does not restart.
        ParamDatabases::close();
        const auto again = ParamDatabases::open(nullptr);
        QVERIFY(!again.rebootRequested);
        QCOMPARE(bytes(file), live);
    }

    void closeAll()
    {
        ParamDatabases::open(nullptr);
        ParamDatabases::close();
        for (const QString& c : {ParamDatabases::kParamConnection, ParamDatabases::kSerialConnection,
                                 ParamDatabases::kRecordConnection})
            QVERIFY(!QSqlDatabase::database(c, false).isOpen());
    }

    // The factory set passes the load's checks untouched and gives a panel
    // in the standard mode with the product and the mould stage.
    void factoryValuesInRange()
    {
        const WizardPara factory = factoryParams();
        WizardPara checked = factory;
        int lan = kFactoryLanguage;
        ParamCheck::applyRangeChecks(checked, lan);
        ParamCheck::applyAlgorithmOffer(checked);
        for (int n = 0; n < WizardPara::kFieldCount; ++n)
            QVERIFY2(checked.field(n) == factory.field(n), qPrintable(QString("field %1").arg(n)));
        QCOMPARE(lan, kFactoryLanguage);
    }

    void factorySetLoads()
    {
        ParamDatabases::open(nullptr);
        WizardPara p;
        p.LoadDatafromFile();
        QCOMPARE(p.machineMode, MachineMode::Standard);
        QCOMPARE(gDNum, 2);
        QCOMPARE(p.isDetectUsed[0], 1);
        QCOMPARE(p.isDetectUsed[1], 1);
        QVERIFY(p.trigInDelay[0] > 0 && p.trigInDelay[1] > 0);
        QCOMPARE(p.serialCount, 0);
        const WizardPara factory = factoryParams();
        for (int n = 0; n < WizardPara::kFieldCount; ++n) {
            if ((n >= 65 && n <= 72) || (n >= 102 && n <= 109) || n == 257)
                continue; // derived
            QVERIFY2(p.field(n) == factory.field(n), qPrintable(QString("field %1").arg(n)));
        }
        // The region store's tables are in the same file.
        QSqlQuery q(ParamFolder::param());
        QVERIFY(q.exec("select count(*) from sqlite_master where type='table' and name like 'cammer%'") && q.next());
        QCOMPARE(q.value(0).toInt(), 8);
        QStringList serials;
        for (int i = 0; i < 8; ++i)
            serials << ParamFolder::stored("SN.db", QString("serialNB%1").arg(i));
        QCOMPARE(serials, QStringList(QVector<QString>(8, "0").toList()));
    }

    void factoryRegenerates()
    {
        QVERIFY(ParamFolder::sql("paraGroup/default/PARAM.db", {"delete from sysparam"}));
        QSqlDatabase::database("raw", false).close();
        QVERIFY(generateFactoryParams("."));
        QCOMPARE(ParamFolder::rowCount("paraGroup/default/PARAM.db"), 21);
    }
};

QTEST_MAIN(TstParamDatabases)
#include "tst_paramdatabases.moc"
