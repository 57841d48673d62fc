#pragma once
// One region's result of one judgement, as the monitoring report sends it.
#include <QMetaType>

struct param_roi {
    int camera;           // camera number from 0
    int detect;           // stage 0..7
    int roiId;            // region 0..49
    int algorithmType;    // region algorithm id
    int algorithmResult;  // the value judged
    int algorithmPremin;  // lower bound of the test
    int algorithmPremax;  // upper bound of the test, -1 when there is none
    int stillOk;          // 1 while this and every earlier region of the judgement passed
};

Q_DECLARE_METATYPE(param_roi)
