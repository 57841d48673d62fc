/*
 * Holds the generators in a function-local static map, built on first call, so registrations from
 * any file's static initialisers find it ready.
 */
#include "generator.h"

#include <QDebug>

namespace {
QMap<QString, WorkdirGenerator>& registry()
{
    static QMap<QString, WorkdirGenerator> generators;
    return generators;
}
} // namespace

bool registerWorkdirGenerator(const char* name, WorkdirGenerator fn)
{
    // A repeated name only warns; insert then replaces the earlier generator.
    if (registry().contains(name))
        qWarning("mkworkdir: generator %s registered twice", name);
    registry().insert(name, fn);
    return true;
}

const QMap<QString, WorkdirGenerator>& workdirGenerators()
{
    return registry();
}
