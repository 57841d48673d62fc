#include "main.h"
#include "paramdatabases.h"
#include "wizardpara.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

// The working-folder tool lays out the factory parameter set, and a panel
// started in that folder opens it without repairs and can save into it.
class TstFactoryParams : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString oldCwd;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QProcess p;
        p.start(MKWORKDIR, {tmp.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        oldCwd = QDir::currentPath();
        QDir::setCurrent(tmp.path());
    }
    void cleanupTestCase()
    {
        ParamDatabases::close();
        QDir::setCurrent(oldCwd);
    }

    void filesLaidOut()
    {
        for (const char* f : {"paraGroup/default/PARAM.db", "paraGroup/default/SN.db", "PARAM.db", "SN.db"})
            QVERIFY2(QFile::exists(f), f);
    }

    void panelStartsOnThem()
    {
        const auto r = ParamDatabases::open(nullptr);
        QVERIFY(r.allOpen);
        QVERIFY(!r.rebootRequested);
        QVERIFY(!QFile::exists("commands.log"));
        WizardPara p;
        p.LoadDatafromFile();
        QCOMPARE(gDNum, 2);
        QCOMPARE(p.serialCount, 0);
        QCOMPARE(p.paraGroupIndex, 0);
        QVERIFY(p.SaveDatatoFile());
        // The region store reads table "cammer<n>" with n the camera number from 0.
        const QStringList tables = QSqlDatabase::database(ParamDatabases::kParamConnection).tables();
        for (int c = 0; c < 8; ++c)
            QVERIFY2(tables.contains(QString("cammer%1").arg(c)), qPrintable(QString("cammer%1").arg(c)));
    }
};

QTEST_GUILESS_MAIN(TstFactoryParams)
#include "tst_factoryparams.moc"
