/*
 * Keeps the camera's last parameter report in snapshot and answers every read, check and write
 * from it alone, with no request to the camera. getParam and getParams hand back whole entries,
 * checkParams the bare value or the entry with its numbers as doubles, and setParams replaces only
 * the value of names the snapshot already has.
 */
#include "cameraparam.h"

#include <QJsonValue>

namespace {
// Numbers as the camera reports them are real numbers, whatever their value.
QVariant variantOf(const QJsonValue& v)
{
    // For example a value of 100 comes out as the double 100.0, so a reader never meets an integer
    // type for a number.
    return v.isDouble() ? QVariant(v.toDouble()) : v.toVariant();
}

QVariantMap mapOf(const QJsonObject& o)
{
    QVariantMap m;
    for (auto it = o.constBegin(); it != o.constEnd(); ++it)
        m.insert(it.key(), variantOf(it.value()));
    return m;
}
} // namespace

bool CameraParam::initParams(const QJsonObject&)
{
    return true;
}

void CameraParam::genDefaultConfig()
{
    snapshot["expose"] = QJsonObject{{"value", 100}, {"max", 200}, {"min", 50}};
}

bool CameraParam::getParam(const QString& name, QVariant& out) const
{
    // An unknown name gives false and leaves out untouched; a known one gives the whole entry,
    // bounds included, not just its value.
    if (!snapshot.contains(name))
        return false;
    out = snapshot.value(name).toVariant();
    return true;
}

bool CameraParam::getParams(const QStringList& names, QMap<QString, QVariant>& out) const
{
    // Unknown names are skipped, so true comes back even when none was found; keys already in out
    // stay.
    for (const QString& name : names)
        if (snapshot.contains(name))
            out[name] = snapshot.value(name).toVariant();
    return true;
}

void CameraParam::checkParams(const QStringList& names, QMap<QString, QVariant>& out, bool full) const
{
    for (const QString& name : names) {
        if (!snapshot.contains(name))
            continue;
        const QJsonObject entry = snapshot.value(name).toObject();
        if (full)
            out[name] = mapOf(entry);
        else
            out[name] = entry.contains("value") ? variantOf(entry.value("value")) : QVariant();
    }
}

bool CameraParam::setParams(const QMap<QString, QVariant>& params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Nothing new is ever added here, and true comes back whatever was skipped.
        if (!snapshot.contains(it.key()))
            continue;
        // The entry stays an object: its bounds are still the camera's.
        QJsonObject entry = snapshot.value(it.key()).toObject();
        entry["value"] = QJsonValue::fromVariant(it.value());
        snapshot[it.key()] = entry;
    }
    return true;
}

bool CameraParam::checkParamsType(const QMap<QString, QVariant>& params)
{
    for (const QVariant& v : params) {
        const int t = v.userType();
        // One value of another type, a bool for instance, fails the whole map; an empty map
        // passes.
        if (t != QMetaType::Int && t != QMetaType::Double && t != QMetaType::QString)
            return false;
    }
    return true;
}

bool CameraParam::getCapability(tZorCameraCapbility*) const
{
    return true;
}
