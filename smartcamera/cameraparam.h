#pragma once
// The latest parameter report of a smart camera: name -> {"value", "max",
// "min"}, as the camera sends it, and the reads and checks made against it.
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>

// The camera's capabilities; the client defines no content for them.
struct tZorCameraCapbility {
    int reserved = 0;
};

class CameraParam {
public:
    CameraParam() = default;

    bool initParams(const QJsonObject& ignored);
    // The one default entry "expose" = {"value": 100, "max": 200, "min": 50}.
    void genDefaultConfig();
    bool getParam(const QString& name, QVariant& out) const;
    bool getParams(const QStringList& names, QMap<QString, QVariant>& out) const;
    // out[name] = the entry's "value" (a double for numbers), or the whole
    // entry as a map when full; names the snapshot lacks are skipped.
    void checkParams(const QStringList& names, QMap<QString, QVariant>& out, bool full) const;
    // Sets the "value" of entries the snapshot has, keeping their bounds.
    bool setParams(const QMap<QString, QVariant>& params);
    // Only int, double and string values may be sent to the camera.
    static bool checkParamsType(const QMap<QString, QVariant>& params);
    bool getCapability(tZorCameraCapbility* capability) const;

    QJsonObject snapshot;
};
