#pragma once
// The network configuration file "cnt_net/config.json" of the working folder:
// one JSON object, written indented in UTF-8, shared by the network settings
// dialog, start-up (version and camera count), the monitoring client and the
// relay program, which gets the file's absolute path on its command line.
//
// Readers take a key only when its JSON type is the expected one; any other
// type counts as absent. Writers read the whole object, change their keys and
// write the whole object back, so every writer keeps the keys of the others.
// Writes are atomic (a temporary file renamed over the old one) and serialised
// within the process, so the relay never reads half a file and two writers of
// this process never lose each other's keys.
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class NetConfig {
public:
    // "./cnt_net/config.json", relative to the working folder.
    static QString path();

    enum class FileState { Missing, Unparseable, Ok };
    // The whole object; empty when the file is missing, unreadable or holds no
    // JSON object (state tells which).
    static QJsonObject read(FileState* state = nullptr);

    // One key as a variant (bool, double, string, list or map as JSON gives it);
    // invalid when the file can't be read or parsed or lacks the key.
    static QVariant field(const QString& key);

    // Typed readers: the value only when the key holds that JSON type.
    static std::optional<bool> boolField(const QString& key);
    static std::optional<QString> stringField(const QString& key);
    static std::optional<int> intField(const QString& key);

    // What a writer does with a file that exists but holds no JSON object:
    // start from an empty object (the settings dialog: the operator's settings
    // must be stored), or leave the file as it is and fail (writers of
    // secondary keys, which must not wipe the operator's settings).
    enum class OnUnparseable { StartAfresh, KeepFile };

    // Reads the object, lets edit change it, writes it back atomically; creates
    // "cnt_net/" when missing. False (with a reason in error) when the file was
    // kept or could not be written.
    static bool update(const std::function<void(QJsonObject&)>& edit,
                       OnUnparseable policy = OnUnparseable::StartAfresh, QString* error = nullptr);
    // update() that sets every key of changes.
    static bool merge(const QJsonObject& changes, OnUnparseable policy = OnUnparseable::StartAfresh,
                      QString* error = nullptr);
    // update() that sets only the keys of defaults that the file lacks.
    static bool mergeIfAbsent(const QJsonObject& defaults, OnUnparseable policy = OnUnparseable::StartAfresh,
                              QString* error = nullptr);
};
