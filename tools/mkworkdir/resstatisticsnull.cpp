// "ResStatisticsNULL.db": the empty result statistics that the counters copy
// to "ResStatistics.db" when that is missing and at each new statistics day.
// The counters only ever update rows, so every name they may use is here:
// cameras 0 to 7 and 8 (all cameras), stages 0 to 3 and 8 (all stages), each
// with 24 zero counts for OK and for NG.
#include "generator.h"
#include "sqlitefile.h"

namespace {
bool makeResStatisticsTemplate(const QDir& folder)
{
    QString zeros;
    for (int h = 0; h < 24; ++h)
        zeros += QStringLiteral("0 ");
    QStringList statements{"CREATE TABLE resstatistics(name TEXT PRIMARY KEY, value1 TEXT, value2 TEXT)"};
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        for (int s : {0, 1, 2, 3, 8})
            statements << QStringLiteral("INSERT INTO resstatistics(name, value1, value2) VALUES('C%1_D%2', '%3', '%3')")
                              .arg(c)
                              .arg(s)
                              .arg(zeros);
    return writeSqliteFile(folder.filePath("ResStatisticsNULL.db"), statements);
}
} // namespace

MP_WORKDIR_GENERATOR(resstatisticsnull, makeResStatisticsTemplate);
