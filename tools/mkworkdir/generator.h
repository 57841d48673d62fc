#pragma once
// The generators of a working folder. Each lays out its part of the folder
// (pictures, databases, help pages, ...) and registers itself from its own
// source file:
//
//     static bool makeRecordTemplate(const QDir& folder) { ... }
//     MP_WORKDIR_GENERATOR(recordnull, makeRecordTemplate);
//
// mkworkdir runs all registered generators in the order of their names.
// A generator reports failure by returning false after a qWarning.
#include <QDir>
#include <QMap>
#include <QString>

using WorkdirGenerator = bool (*)(const QDir& folder);

bool registerWorkdirGenerator(const char* name, WorkdirGenerator fn);
const QMap<QString, WorkdirGenerator>& workdirGenerators();

#define MP_WORKDIR_GENERATOR(name, fn) \
    [[maybe_unused]] static const bool mpWorkdirGenerator_##name = registerWorkdirGenerator(#name, fn)
