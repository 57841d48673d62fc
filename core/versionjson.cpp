#include "main.h"
#include "safesave.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Stores the version and the camera count for the monitoring relay. The file
// also holds the network configuration, so a file that exists but does not
// parse is left as it is rather than replaced by two keys, and a file that
// already holds both is not written again.
void writeVersionToJson()
{
    const QString path = QStringLiteral("./") + "cnt_net/config.json";
    QJsonObject obj;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray text = in.readAll();
        in.close();
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning().noquote() << "cnt_net/config.json does not hold a JSON object (" + err.errorString()
                                        + "); left untouched";
            return;
        }
        obj = doc.object();
    }
    const QJsonObject before = obj;
    obj.insert("version", QStringLiteral(MP_SYS_VERSION));
    obj.insert("camcount", numCamera);
    // Most starts find both already there: a write that changes nothing
    // would only wait for the disk.
    if (obj == before && in.exists())
        return;
    QString why;
    if (!SafeSave::write(path, QJsonDocument(obj).toJson(QJsonDocument::Indented), &why))
        qWarning().noquote() << "cnt_net/config.json could not be written:" << why;
}
