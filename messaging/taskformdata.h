#pragma once
#include "tcptskinfo.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <opencv2/core.hpp>

// One message of the TCP transport: an HTTP-style request (non-empty url) or
// response (empty url) with its routing data, its named parts and the timing
// record of the task it belongs to. Copied by value between threads; images are
// shallow copies and read-only once decoded.
class CTask_FormData {
public:
    QString method = "POST";
    QString url;
    QString taskId;
    // On a received record: the receiving session. On a record to send: -1 every
    // session, -2 none, any other value the session with that key.
    int sessionKey = -1;
    QMap<QString, QString> textMap;
    QMap<QString, QVariant> fields;
    QMap<QString, cv::Mat> images;
    // To send: the first key is the path of a file to stream. Received: the
    // octet-stream body under the empty key.
    QMap<QString, QByteArray> files;
    TcpTsk_Info tskInfo;

    // The wire form: 1 JSON, 2 multipart with images, 3 file, 0 none (not sent).
    int getTaskPkgType() const;
};

Q_DECLARE_METATYPE(CTask_FormData)
