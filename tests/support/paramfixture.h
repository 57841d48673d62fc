#pragma once
// A scratch working folder with "PARAM.db" and "SN.db" opened as the
// connections the parameter record uses, plus direct access to the stored
// row texts through a connection of its own.
#include "factoryparams.h"
#include "paramdatabases.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class ParamFolder {
public:
    ParamFolder()
    {
        oldCwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~ParamFolder()
    {
        for (const QString& c : {ParamDatabases::kParamConnection, ParamDatabases::kSerialConnection,
                                 ParamDatabases::kRecordConnection, QStringLiteral("raw")}) {
            QSqlDatabase::database(c, false).close();
            QSqlDatabase::removeDatabase(c);
        }
        QDir::setCurrent(oldCwd);
    }
    bool valid() const { return dir.isValid(); }

    // The factory files copied into the working folder, then opened.
    bool openFactoryCopies()
    {
        if (!generateFactoryParams(QStringLiteral(".")))
            return false;
        return QFile::copy("paraGroup/default/PARAM.db", "PARAM.db") && QFile::copy("paraGroup/default/SN.db", "SN.db")
            && open();
    }
    // Opens "PARAM.db" and "SN.db" as they are (created empty when missing).
    bool open()
    {
        return openAs(ParamDatabases::kParamConnection, "PARAM.db")
            && openAs(ParamDatabases::kSerialConnection, "SN.db");
    }
    static bool openAs(const QString& connection, const QString& file)
    {
        QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                             : QSqlDatabase::addDatabase("QSQLITE", connection);
        db.close();
        db.setDatabaseName(file);
        return db.open();
    }
    static QSqlDatabase param() { return QSqlDatabase::database(ParamDatabases::kParamConnection, false); }
    static QSqlDatabase serial() { return QSqlDatabase::database(ParamDatabases::kSerialConnection, false); }

    // Runs statements on a file through a connection of the test's own.
    static bool sql(const QString& file, const QStringList& statements)
    {
        if (!openAs("raw", file))
            return false;
        QSqlQuery q(QSqlDatabase::database("raw", false));
        for (const QString& s : statements)
            if (!q.exec(s)) {
                qWarning() << s << q.lastError().text();
                return false;
            }
        return true;
    }
    // Every value stored under that name in a file, read independently.
    static QStringList stored(const QString& file, const QString& name)
    {
        QStringList values;
        if (!openAs("raw", file))
            return values;
        QSqlQuery q(QSqlDatabase::database("raw", false));
        q.prepare("select value from sysparam where name=?");
        q.addBindValue(name);
        q.exec();
        while (q.next())
            values << q.value(0).toString();
        return values;
    }
    static int rowCount(const QString& file)
    {
        if (!openAs("raw", file))
            return -1;
        QSqlQuery q(QSqlDatabase::database("raw", false));
        return q.exec("select count(*) from sysparam") && q.next() ? q.value(0).toInt() : -1;
    }

private:
    QTemporaryDir dir;
    QString oldCwd;
};
