// "RECORDNULL.db": the empty operation record that the main window copies to
// "RECORD.db" when that is missing and at each change of day.
#include "generator.h"
#include "sqlitefile.h"

namespace {
bool makeRecordTemplate(const QDir& folder)
{
    return writeSqliteFile(folder.filePath("RECORDNULL.db"),
                           {"CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)"});
}
} // namespace

MP_WORKDIR_GENERATOR(recordnull, makeRecordTemplate);
