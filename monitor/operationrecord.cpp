// The operation record ("RECORD.db", one day a file), the day change, the
// counters file "count.txt" and the closing of the databases.
#include "main.h"
#include "mojuwizard.h"
#include "network.h"
#include "panelstyle.h"
#include "paramdatabases.h"
#include "process.h"
#include "temperaturechartdata.h"

#include <QDate>
#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QTime>

using PanelStyle::message;

namespace {

// Opens "dbRecord" when it is closed; false when it cannot be.
bool recordOpen()
{
    QSqlDatabase db = QSqlDatabase::database(ParamDatabases::kRecordConnection, false);
    if (!db.isValid())
        return false;
    if (!db.isOpen() && !db.open()) {
        qWarning().noquote() << "RECORD.db cannot be opened:" << db.lastError().text();
        return false;
    }
    return true;
}

} // namespace

void MoJuWizard::InsertRecord(QString s)
{
    if (!recordOpen())
        return;
    const QString time = QTime::currentTime().toString(QStringLiteral("hh.mm.ss"));
    const QString level = message(accessLevel == 2 ? 154 : accessLevel == 1 ? 155 : 156);
    QAM_NETMN::getInstance()->sndRecordOperate(
        QJsonObject{{"recordtime", time}, {"recordpassword", level}, {"remarks", s}});
    QSqlQuery q(QSqlDatabase::database(ParamDatabases::kRecordConnection, false));
    q.prepare(QStringLiteral("INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES (?, ?, ?)"));
    q.addBindValue(time);
    q.addBindValue(level);
    q.addBindValue(s);
    if (!q.exec())
        qWarning().noquote() << "record not stored:" << q.lastError().text() << "-" << s;
}

void MoJuWizard::ClearRecord()
{
    if (!recordOpen())
        return;
    QSqlQuery q(QSqlDatabase::database(ParamDatabases::kRecordConnection, false));
    if (!q.exec(QStringLiteral("DELETE FROM RECORD")))
        qWarning().noquote() << "records not cleared:" << q.lastError().text();
}

void MoJuWizard::FLushAll()
{
    ParamDatabases::close();
    QThread::msleep(500);
}

void MoJuWizard::SlotCheckDate()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (today == storedDate)
        return;
    QSqlDatabase::database(ParamDatabases::kRecordConnection, false).close();
    PanelProcess::shell(QStringLiteral("mv RECORD.db %1//%2.db").arg(recordDir.absolutePath(), storedDate));
    PanelProcess::shell(QStringLiteral("cp -rf RECORDNULL.db RECORD.db"));
    QThread::msleep(300);
    TemperatureChartData::get()->moveDataBase(storedDate);
    storedDate = today;
    QFile f(QStringLiteral("time.txt"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(storedDate.toUtf8());
}

void MoJuWizard::CountRead()
{
    QFile f(QStringLiteral("count.txt"));
    for (int c = 0; c < kMaxCameras; ++c) {
        gAllNum[c] = 0;
        gFailNum[c] = 0;
    }
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList words = QString::fromUtf8(f.readAll()).split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    auto value = [&](int i) {
        bool ok = false;
        const long long v = i < words.size() ? words[i].toLongLong(&ok) : 0;
        return ok && v >= 0 && v <= 100000000 ? int(v) : 0;
    };
    for (int c = 0; c < kMaxCameras; ++c) {
        gAllNum[c] = value(2 * c);
        gFailNum[c] = value(2 * c + 1);
    }
}

void MoJuWizard::CountWrite()
{
    QFile f(QStringLiteral("count.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString text;
    for (int c = 0; c < kMaxCameras; ++c)
        text += QStringLiteral("%1 %2 ").arg(gAllNum[c].load()).arg(gFailNum[c].load());
    f.write(text.toUtf8());
}
