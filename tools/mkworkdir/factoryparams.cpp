#include "factoryparams.h"

#include "generator.h"
#include "paramstore.h"
#include "serialstore.h"
#include "sysparamtable.h"
#include "wizardpara.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

WizardPara factoryParams()
{
    WizardPara p;
    for (int c = 0; c < 8; ++c) {
        p.exposeTime[c] = 30;   // ms
        p.adjustPlus[c] = 32;   // middle of the gain range
        p.sharp[c] = 50;
        p.contrast[c] = 100;
        p.gamma[c] = 100;
        p.distance[c] = 10;
        p.tempRange[c] = 1;     // -50..180 degC
        p.trigInDelay[c] = 5;   // 0.5 s from trigger to detection
        p.tempLimitLow[c] = 0;
        p.tempLimitHigh[c] = 1000; // 100.0 degC
    }
    // Outputs: clamp hold, ejector hold, alarm (rests with polarity 1), reserve.
    p.outPolarity[0] = 0;
    p.outPolarity[1] = 0;
    p.outPolarity[2] = 1;
    p.outPolarity[3] = 0;
    for (int o = 4; o <= 7; ++o)
        p.outPolarity[o] = 1; // as the standard mode derives them without the ejector pulse
    p.outPolarity[8] = 0;

    p.isSemiAuto = 0;
    p.isProductDetect = 1;  // product stage and mould stage both detected
    p.isSamePara = 0;
    p.isStopClamp = 0;
    p.positionMode = -1;    // no shape model before the first template
    p.isCutThimbleOnClamp = 0;
    p.isPswUsed = 0;
    p.isAutoUpdateTemp = 0;
    p.tempNum = 10;
    p.picNumNG = 100;
    p.picNumOK = 20;
    p.lcdOffTime = 600;     // s
    p.cameraSpeed = 12;
    p.amplify = 1;
    p.logoutTime = 300;     // s
    p.reCheckNum = 0;
    p.thimbleReHold = 5;    // 0.5 s
    p.closeReHold = 5;      // 0.5 s
    p.noInputTime = 120;    // s without a machine input before the warning
    p.inConfirmTime = 1;    // 0.1 s debounce
    p.defectKernel = 3;
    p.defectArea = 100;
    p.openKernel = 3;
    p.in3Source = 0;
    p.mirrorOutput = 0;
    // A colour camera judges grey: hue flips where a bright surface clips,
    // and JPEG's coarse chroma and a softer focus paint steady colour onto
    // grey steel, while grey judging matches the light and holds.
    p.isGrayNotHue = 1;
    p.searchMargin = 200;   // pixels
    p.searchAngle = 10;     // degrees
    p.isDefectUsed = 1;
    // Spot detection, like the other per-region algorithms, brings per-region
    // kernels with it at every settings commit; the factory set leaves it off
    // so that a first commit keeps the global filter size and area.
    p.isSpotUsed = 0;
    p.isIgnoreUsed = 1;
    p.isPositionUsed = 1;
    p.isRealTimeROI = 1;
    p.isUseLog = 1;
    p.comNo = 0;
    p.machineMode = MachineMode::Standard;
    p.newMachineMode = MachineMode::Standard;
    p.subMode = SubMode::BothMoulds; // should the mode be changed
    p.preCutTime = 0;
    p.spare = 0;
    p.detectCount = 2;
    for (int i = 0; i < 8; ++i) {
        p.ioOutStage[i] = -1;
        p.ioTrigIn[i] = 0;
        p.ioCutMode[i] = 0;
        p.ioFunction[i] = i;
        p.ioFunction[8 + i] = i;
    }
    return p;
}

namespace {

// A database file written from scratch through its own connection.
class FreshDatabase {
public:
    FreshDatabase(const QString& file, const QString& connection) : name(connection)
    {
        QFile::remove(file);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (!db.open())
            qWarning().noquote() << "cannot create" << file << "-" << db.lastError().text();
    }
    ~FreshDatabase()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    bool exec(const QString& statement)
    {
        QSqlQuery q(db);
        if (q.exec(statement))
            return true;
        qWarning().noquote() << statement << "-" << q.lastError().text();
        return false;
    }
    bool insertAll(const SysparamTable::Rows& rows)
    {
        if (!db.transaction())
            return false;
        for (const auto& row : rows)
            if (!SysparamTable::insert(db, row.first, row.second)) {
                db.rollback();
                return false;
            }
        return db.commit();
    }
    QSqlDatabase db;

private:
    QString name;
};

bool writeParamDb(const QString& file)
{
    FreshDatabase d(file, QStringLiteral("mkworkdir-PARAM"));
    if (!d.db.isOpen() || !d.exec(QStringLiteral("create table sysparam(name text, value text)")))
        return false;
    // The region store keeps one table per camera in the same file, named by
    // the camera number from 0.
    for (int c = 0; c < 8; ++c)
        if (!d.exec(QStringLiteral("create table cammer%1(name text, value text)").arg(c)))
            return false;
    return d.insertAll(ParamStore::storedRows(factoryParams(), kFactoryLanguage));
}

bool writeSerialDb(const QString& file)
{
    FreshDatabase d(file, QStringLiteral("mkworkdir-SN"));
    if (!d.db.isOpen() || !d.exec(QStringLiteral("create table sysparam(name text, value text)")))
        return false;
    SysparamTable::Rows none;
    for (int i = 0; i < SerialStore::kCameras; ++i)
        none << qMakePair(QStringLiteral("serialNB%1").arg(i), QStringLiteral("0"));
    return d.insertAll(none);
}

} // namespace

bool generateFactoryParams(const QString& folder)
{
    const QString dir = folder + QStringLiteral("/paraGroup/default");
    if (!QDir().mkpath(dir)) {
        qWarning().noquote() << "cannot create" << dir;
        return false;
    }
    return writeParamDb(dir + QStringLiteral("/PARAM.db")) && writeSerialDb(dir + QStringLiteral("/SN.db"));
}

namespace {
bool makeFactoryParams(const QDir& folder)
{
    return generateFactoryParams(folder.path());
}
} // namespace

MP_WORKDIR_GENERATOR(factoryparams, makeFactoryParams);
