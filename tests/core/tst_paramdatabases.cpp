#include "main.h"
#include "mojuwizardbase.h"
#include "paramcheck.h"
#include "paramdatabases.h"
#include "paramfixture.h"
#include "paramstore.h"
#include "process.h"
#include "wizardpara.h"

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
        QTest::newRow("SN.db missing") << "SN.db" << QByteArray("<missing>") << "160/0";
        QTest::newRow("SN.db not a database") << "SN.db" << QByteArray("garbage garbage garbage") << "160/0";
        QTest::newRow("RECORD.db missing") << "RECORD.db" << QByteArray("<missing>") << "135/1";
    }
    void replacement()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, damage);
        QFETCH(QString, warning);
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

    void missingFactoryCopyStillStarts()
    {
        QVERIFY(QFile::remove("PARAM.db"));
        QVERIFY(QFile::remove("paraGroup/default/PARAM.db"));
        const auto r = ParamDatabases::open(nullptr);
        QVERIFY(r.paramReplaced);
        WizardPara p;
        p.LoadDatafromFile(); // defaults and checks, no crash
        QCOMPARE(p.tempNum, 10);
        QVERIFY(p.SaveDatatoFile());
        QCOMPARE(ParamFolder::rowCount("PARAM.db"), 21);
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
        QCOMPARE(p.machineMode, 0);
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
