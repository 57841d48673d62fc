// The main window's operation record, day change and counters file.
#include "mojuwizard.h"

#include "counterswriter.h"
#include "main.h"
#include "operationrecord.h"
#include "panelclock.h"
#include "resstatisticsparam.h"
#include "resultcounters.h"

void MoJuWizard::InsertRecord(QString s)
{
    OperationRecord::insert(accessLevel, s);
}

void MoJuWizard::ClearRecord()
{
    OperationRecord::clear();
}

void MoJuWizard::FLushAll()
{
    OperationRecord::flushAll();
}

void MoJuWizard::writeKept()
{
    OperationRecord::writeKept();
    if (gpResStatisticsParam)
        gpResStatisticsParam->saveKept();
}

void MoJuWizard::SlotCheckDate()
{
    writeKept();
    OperationRecord::checkDate(storedDate, PanelClock::now().date());
}

void MoJuWizard::CountRead()
{
    ResultCounters::read();
}

void MoJuWizard::CountWrite()
{
    // The verdict does not wait on the disk.
    CountersWriter::panel().post(ResultCounters::text());
    // The statistics store with their counts what "count.txt" holds, so that
    // a start after a power cut can tell what they lack.
    if (gpResStatisticsParam) {
        int all[kMaxCameras], fail[kMaxCameras];
        for (int c = 0; c < kMaxCameras; ++c) {
            all[c] = gAllNum[c];
            fail[c] = gFailNum[c];
        }
        gpResStatisticsParam->linkCounters(all, fail);
    }
}
