#include "heaptrimmer.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

HeapTrimmer::HeapTrimmer(int period)
    : periodMs(period)
{
    setObjectName(QStringLiteral("heap trimmer"));
}

HeapTrimmer::~HeapTrimmer()
{
    requestInterruption();
    wait();
}

HeapTrimmer& HeapTrimmer::panel()
{
    // Never destroyed: the process's end stops it (stopPanelThreads) or
    // ends it with everything else.
    static HeapTrimmer* trimmer = new HeapTrimmer;
    return *trimmer;
}

bool HeapTrimmer::finish(int waitMs)
{
    requestInterruption();
    return wait(QDeadlineTimer(waitMs));
}

void HeapTrimmer::trimNow()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool HeapTrimmer::settle()
{
#ifdef __GLIBC__
    return mallopt(M_MMAP_THRESHOLD, int(kMapFrom)) == 1;
#else
    return false;
#endif
}

void HeapTrimmer::run()
{
    while (!isInterruptionRequested()) {
        // Short steps, so that a requested stop is seen quickly.
        for (int left = periodMs; left > 0 && !isInterruptionRequested(); left -= 50)
            QThread::msleep(ulong(qMin(left, 50)));
        if (isInterruptionRequested())
            break;
        trimNow();
        ++done;
    }
}
