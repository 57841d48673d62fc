#pragma once
// What the files of CammerRecong (the detection engine, split by concern:
// cammerrecongnize*.cpp) share. Not for use outside the engine.
#include "engineeffects.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "wizardpara.h"

#include <QDebug>
#include <QString>

#include <cstddef>

#include <opencv2/core.hpp>

namespace CammerRecongParts {

// A setting of the live record by its name (an element of a per-stage or
// per-camera row by its index); 0 while there is no record or the index is out
// of the row.
inline int Field(int32_t WizardPara::*setting) { return gpWPara ? gpWPara->*setting : 0; }
template <std::size_t N>
inline int Field(int32_t (WizardPara::*settings)[N], int i)
{
    return gpWPara && i >= 0 && i < int(N) ? (gpWPara->*settings)[i] : 0;
}
inline bool ValidStage(int g) { return g >= 0 && g < 8; }

inline void Record(const QString& text)
{
    EngineEffects::run([text] {
        qWarning().noquote() << text;
        if (gpWin)
            gpWin->InsertRecord(text);
    });
}

// The default window of a stage without a region of its own: from a quarter
// of the way in to the right and bottom edges.
inline cv::Rect DefaultWindow(int w, int h) { return cv::Rect(w / 4, h / 4, 3 * w / 4, 3 * h / 4) & cv::Rect(0, 0, w, h); }

} // namespace CammerRecongParts
