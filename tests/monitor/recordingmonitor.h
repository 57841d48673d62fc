#pragma once
// A monitoring client that keeps every report it is given, for tests. Put it
// in QAM_NETMN::__instance before the code under test runs.
#include "network.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <functional>

class RecordingMonitor : public QAM_NETMN {
public:
    struct Picture {
        QJsonObject info;
        QString path;
    };

    void sndRecordOperate(QJsonObject record) override
    {
        if (onRecord)
            onRecord(record);
        QMutexLocker lock(&mutex);
        records << record;
    }
    void sndAlarmPicture(QJsonObject info, const QString& path) override
    {
        QMutexLocker lock(&mutex);
        pictures << Picture{info, path};
    }

    QList<QJsonObject> recordList()
    {
        QMutexLocker lock(&mutex);
        return records;
    }
    QList<Picture> pictureList()
    {
        QMutexLocker lock(&mutex);
        return pictures;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        records.clear();
        pictures.clear();
    }

    // Called with each record before it is kept (on the caller's thread).
    std::function<void(const QJsonObject&)> onRecord;

private:
    QMutex mutex;
    QList<QJsonObject> records;
    QList<Picture> pictures;
};
