#pragma once
// Where the inspection engine hands what it produces to the subsystems above
// it, which it must not depend on: the monitoring client (region results of
// each judgement) and the temperature history (thermal readings).
//
// Those subsystems plug their handlers in when they start, e.g. the monitoring
// client
//     engineSinks().allowSend = [] { return QAM_NETMN::instance()->isAllowSnd(); };
//     engineSinks().queueRegionResult = [](const param_roi& r) { ...__DetectOnceQueue.append(r); };
// and the temperature history
//     engineSinks().temperaturePoint = [](int cam, const QString& key, QPointF p) {
//         TemperatureChartData::instance->insertData(cam, key, p);
//         TemperatureChartWidget::instance->chart(cam)->insertSeriesData(key, p); };
//     engineSinks().temperatureRow = [](...) { TemperatureChartData::instance->insertDataBase(...); };
// creating their singletons on first use as they always do.
//
// An unset handler means the subsystem is not there: region results are
// dropped as when the monitoring link is down, and temperature points go
// nowhere. All calls happen on the GUI thread, from the engine's judgement.
#include "paramroi.h"

#include <QPointF>
#include <QString>
#include <QVector>

#include <functional>

struct EngineSinks {
    // The monitoring link's state (QAM_NETMN::isAllowSnd): region results are
    // queued only while it is above 0.
    std::function<int()> allowSend;
    // Appends one region result to the monitoring client's detection report
    // queue (QAM_NETMN::__DetectOnceQueue).
    std::function<void(const param_roi&)> queueRegionResult;
    // One live temperature point: x milliseconds since the epoch, y degrees,
    // under the region key "D<stage>_T<region>" of camera `camera` (from 0).
    std::function<void(int camera, const QString& key, QPointF point)> temperaturePoint;
    // The readings of one judgement of a stage, for the history database, in
    // collection order; called once per judgement that produced readings.
    std::function<void(int camera, int stage, const QVector<int>& regions, const QVector<long>& times,
                       const QVector<double>& temperatures)>
        temperatureRow;

    // The link state, -1 (networking disabled) while no client is plugged in.
    int linkState() const { return allowSend ? allowSend() : -1; }
};

// The one set of handlers of the process.
EngineSinks& engineSinks();
