/*
 * Reads and writes the small text files kept beside the parameter database: the selected parameter
 * group number and the eight lamp captions. The group number is read as a decimal, created as "0"
 * when its file is absent, and then bounded by counting the group sub-folders, so the result lies
 * in 0..count-1, or is 0 when there are no groups. Lamp captions come line by line from a UTF-8
 * file or, without that file, from the message table by machine mode and language.
 */
#include "paramfiles.h"

#include "main.h"
#include "safesave.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace ParamFiles {

int paraGroupCount(const QString& groupDir)
{
    return int(QDir(groupDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int loadParaGroupIndex(const QString& path, const QString& groupDir)
{
    int index = 0;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        in.setIntegerBase(10);
        in >> index;
        // A file that is empty or starts with something other than a number leaves the stream not
        // Ok, and the group falls back to 0.
        if (in.status() != QTextStream::Ok)
            index = 0;
    } else {
        QString why;
        if (!SafeSave::write(path, "0", &why))
            qWarning().noquote() << "parameters: cannot create" << path << why;
    }
    const int count = paraGroupCount(groupDir);
    if (index < 0 || index >= count) {
        // Index 0 is the silent fallback: a fresh file, or a stored 0 with no group folders, logs
        // nothing.
        if (index != 0)
            qWarning().noquote() << "parameters: parameter group" << index << "in" << path << "is not among the"
                                 << count << "groups; using 0";
        index = 0;
    }
    return index;
}

bool saveParaGroupIndex(int index, const QString& path)
{
    QString why;
    if (!SafeSave::write(path, QByteArray::number(index) + '\n', &why)) {
        qWarning().noquote() << "parameters: cannot write" << path << why;
        return false;
    }
    return true;
}

void loadLampNames(QString names[8], int machineMode, int language, const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&f);
        in.setCodec("UTF-8");
        for (int i = 0; i < 8; ++i)
            names[i] = in.atEnd() ? QString() : in.readLine();
        return;
    }
    // Inputs 0..3, then outputs 0..3, by machine mode.
    static const int kDefaults[3][8] = {
        {301, 302, 303, 304, 305, 306, 307, 304}, // standard
        {301, 302, 376, 377, 305, 378, 307, 304}, // two-colour
        {379, 380, 381, 382, 378, 306, 307, 304}, // turntable
    };
    const int mode = (machineMode >= MachineMode::Standard && machineMode <= MachineMode::Turntable) ? machineMode : MachineMode::Standard;
    // Each message id owns four consecutive entries, one per language, so id 376 in language 2 is
    // entry 376*4+2 = 1506.
    const int lan = (language >= 0 && language <= 3) ? language : 0;
    for (int i = 0; i < 8; ++i)
        names[i] = gaLanStr[kDefaults[mode][i] * 4 + lan];
}

} // namespace ParamFiles
