/*
 * Reads and writes the eight camera serial numbers through SysparamTable, one row per camera. load
 * fills the caller's fixed array row by row, using "0" for rows it cannot read and inserting those
 * rows when the table exists. save gathers every entry into rows and hands them to writeAll, which
 * commits them together.
 */
#include "serialstore.h"

#include "sysparamtable.h"

#include <QDebug>
#include <cstring>

namespace SerialStore {

namespace {

// Camera 0 to 7 gives "serialNB0" to "serialNB7".
QString rowName(int camera)
{
    return QStringLiteral("serialNB%1").arg(camera);
}

} // namespace

int load(QSqlDatabase db, char serials[kCameras][kSerialBytes])
{
    int count = 0;
    const bool table = SysparamTable::exists(db);
    if (!table)
        qWarning().noquote() << QStringLiteral("serial numbers: %1 %2; no camera has a stored position")
                                    .arg(db.databaseName(), db.isOpen() ? "has no table sysparam" : "is not open");
    for (int i = 0; i < kCameras; ++i) {
        QString text;
        if (!table || !SysparamTable::read(db, rowName(i), &text)) {
            // An entry without a stored value becomes "0" and is not counted.
            std::strcpy(serials[i], "0");
            if (table)
                SysparamTable::insert(db, rowName(i), QStringLiteral("0"));
            continue;
        }
        const QByteArray v = text.toLatin1();
        // With the terminator, only 9 to kSerialBytes-1 (99) characters fit. A 5- or a
        // 100-character value leaves the entry as it was and is not counted.
        if (v.size() >= 9 && v.size() < kSerialBytes) {
            std::memcpy(serials[i], v.constData(), size_t(v.size()));
            serials[i][v.size()] = '\0';
            ++count;
        }
    }
    return count;
}

bool save(QSqlDatabase db, const char serials[kCameras][kSerialBytes])
{
    SysparamTable::Rows rows;
    for (int i = 0; i < kCameras; ++i)
        rows << qMakePair(rowName(i), QString::fromLatin1(serials[i], int(strnlen(serials[i], kSerialBytes - 1))));
    return SysparamTable::writeAll(db, rows, QStringLiteral("serial numbers"));
}

} // namespace SerialStore
