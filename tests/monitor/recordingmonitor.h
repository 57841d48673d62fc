#pragma once
// Keeps every report the monitoring client is given, for tests: the records
// and the result pictures, from whatever thread they are made on.
#include "network.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <functional>

class RecordingMonitor {
public:
    struct Picture {
        QJsonObject info;  // "camera", "detect", "result"
        QString path;
    };

    RecordingMonitor()
    {
        QAM_NETMN* client = QAM_NETMN::getInstance();
        connection = QObject::connect(
            client, &QAM_NETMN::reportMade, client,
            [this](const QString& path, const QJsonObject& body) { take(path, body); }, Qt::DirectConnection);
    }
    ~RecordingMonitor() { QObject::disconnect(connection); }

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

    // Called with each record as it is reported (on the reporting thread).
    std::function<void(const QJsonObject&)> onRecord;

private:
    void take(const QString& path, const QJsonObject& body)
    {
        if (path == "/inline/bymain/recordoperate") {
            if (onRecord)
                onRecord(body);
            QMutexLocker lock(&mutex);
            records << body;
        } else if (path == "/inline/bymain/alarmpicture") {
            QMutexLocker lock(&mutex);
            pictures << Picture{body, body.value("alarmpic_path").toString()};
        }
    }

    QMetaObject::Connection connection;
    QMutex mutex;
    QList<QJsonObject> records;
    QList<Picture> pictures;
};
