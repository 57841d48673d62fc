/*
 * Each reader opens the file afresh through read(), which reports Missing, Unparseable or Ok, and
 * the typed readers reject any other JSON type. Every write goes through update(), which holds one
 * process-wide mutex across the read, the edit and SafeSave::write. Two merges in this process
 * therefore never drop each other's keys. merge() and mergeIfAbsent() are update() with fixed
 * edits.
 */
#include "netconfig.h"

#include "safesave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>

#include <climits>

namespace {

// Serialises the read-modify-write cycles of this process.
QMutex& writeLock()
{
    // A function-local static is built once on first use, and C++ makes that start thread-safe.
    static QMutex lock;
    return lock;
}

} // namespace

QString NetConfig::path()
{
    return QStringLiteral("./") + QStringLiteral("cnt_net/config.json");
}

QJsonObject NetConfig::read(FileState* state)
{
    FileState s = FileState::Missing;
    QJsonObject obj;
    QFile f(path());
    // A file that cannot be opened stays Missing. An opened file whose text is not a JSON object,
    // such as an array or empty text, is Unparseable.
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray text = f.readAll();
        f.close();
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
        if (err.error == QJsonParseError::NoError && doc.isObject()) {
            obj = doc.object();
            s = FileState::Ok;
        } else {
            s = FileState::Unparseable;
        }
    }
    if (state)
        *state = s;
    return obj;
}

QVariant NetConfig::field(const QString& key)
{
    const QJsonObject obj = read();
    if (!obj.contains(key))
        return QVariant();
    return obj.value(key).toVariant();
}

std::optional<bool> NetConfig::boolField(const QString& key)
{
    // A missing key gives an undefined value, which is not a bool, so the result is nullopt.
    const QJsonValue v = read().value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QString> NetConfig::stringField(const QString& key)
{
    const QJsonValue v = read().value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<int> NetConfig::intField(const QString& key)
{
    const QJsonValue v = read().value(key);
    // An int is a JSON number without a fractional part that fits.
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // The range is tested before the cast, because casting an out-of-range double to int is
    // undefined. For example, 3.0 gives 3, 2.5 casts back to 2.0 and is rejected, and 3e9 fails
    // the range test.
    if (d < INT_MIN || d > INT_MAX || d != static_cast<double>(static_cast<int>(d)))
        return std::nullopt;
    return static_cast<int>(d);
}

bool NetConfig::update(const std::function<void(QJsonObject&)>& edit, OnUnparseable policy, QString* error)
{
    QMutexLocker guard(&writeLock());
    FileState state;
    QJsonObject obj = read(&state);
    // With StartAfresh an unparseable file yields an empty obj, so the edit starts from nothing
    // and the old text is replaced. A missing file is handled the same way.
    if (state == FileState::Unparseable && policy == OnUnparseable::KeepFile) {
        if (error)
            *error = QStringLiteral("cnt_net/config.json does not hold a JSON object; left untouched");
        return false;
    }
    edit(obj);
    const QString target = path();
    // The result of mkpath() is not checked; the write that follows decides success.
    QDir().mkpath(QFileInfo(target).path());
    return SafeSave::write(target, QJsonDocument(obj).toJson(QJsonDocument::Indented), error);
}

bool NetConfig::merge(const QJsonObject& changes, OnUnparseable policy, QString* error)
{
    return update(
        [&](QJsonObject& obj) {
            // insert() overwrites: {"a":1} merged into {"a":0,"b":2} gives {"a":1,"b":2}. Keys
            // absent from changes are kept.
            for (auto it = changes.begin(); it != changes.end(); ++it)
                obj.insert(it.key(), it.value());
        },
        policy, error);
}

bool NetConfig::mergeIfAbsent(const QJsonObject& defaults, OnUnparseable policy, QString* error)
{
    return update(
        [&](QJsonObject& obj) {
            // A key present with any value, even null, is left as it is.
            for (auto it = defaults.begin(); it != defaults.end(); ++it)
                if (!obj.contains(it.key()))
                    obj.insert(it.key(), it.value());
        },
        policy, error);
}
