// "TemperatureDataNULL.db": the empty temperature history that the store
// copies to "TemperatureData.db" when that is missing and after each daily
// archive. One table per camera, "camera1" to "camera8"; the reader takes the
// columns by position: "insertTime", then for each of the four stages j its
// time "D<j>Time" and the ten region temperatures "D<j>T0" to "D<j>T9".
#include "generator.h"
#include "sqlitefile.h"

namespace {
bool makeTemperatureTemplate(const QDir& folder)
{
    QStringList columns{"insertTime INTEGER"};
    for (int j = 0; j < 4; ++j) {
        columns << QStringLiteral("D%1Time INTEGER").arg(j);
        for (int r = 0; r < 10; ++r)
            columns << QStringLiteral("D%1T%2 REAL").arg(j).arg(r);
    }
    QStringList statements;
    for (int c = 1; c <= 8; ++c)
        statements << QStringLiteral("CREATE TABLE camera%1(%2)").arg(c).arg(columns.join(", "));
    return writeSqliteFile(folder.filePath("TemperatureDataNULL.db"), statements);
}
} // namespace

MP_WORKDIR_GENERATOR(temperaturedatanull, makeTemperatureTemplate);
