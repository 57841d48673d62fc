// The edited stage's templates and ignore points of the camera shown, read
// on the pool while the editor stands, only on the Template source, which
// takes no input and shows no picture until they are in. Then the source is
// shown as if they had been there. What the editor read and shows no more
// goes again.
//
// The read touches no view: each view notes its files' state before, and
// takes the pictures on this thread only if its files are still as they
// were and the stage was not read meanwhile by something that needed it at
// once. A running judging never reads them: it judges on models.
#include "drawroiwidget.h"

#include "cammerwidget.h"
#include "main.h"
#include "panelwindow.h"
#include "stagepicturereader.h"

#include <QtConcurrent>

namespace {

// Handed over by pointer: the future copies its results, and a stage's
// pictures are tens of megabytes.
std::shared_ptr<StagePictures> readPictures(const StagePictures& noted)
{
    auto p = std::make_shared<StagePictures>(noted);
    StagePictureReader::read(*p);
    return p;
}

} // namespace

DrawROIWidget::~DrawROIWidget()
{
    // The read touches nothing of the editor, but it should not outlive it.
    pictureLoad.waitForFinished();
}

CammerWidget* DrawROIWidget::templatesView() const
{
    return gSource == EditorSource::Template ? shownView() : nullptr;
}

bool DrawROIWidget::loadPictures(int stage)
{
    // Only the template shown needs its stage in memory: an alarm opens on
    // the live image, and the cameras and stages never looked at cost
    // nothing.
    CammerWidget* v = templatesView();
    letGoOfPictures(v, stage);
    if (!v) {
        // A read for a template no longer shown ends unused.
        if (loadingPictures())
            takeInput(true);
        return false;
    }
    if (!loadingPictures()) {
        if (stage >= v->allocatedStages() || v->stageLoaded(stage))
            return false;
        pictureLoad = QtConcurrent::run(readPictures, v->stageReading(stage));
        loadWatched = true;
        pictureWatcher->setFuture(pictureLoad);
    }
    // The template source takes no edit, and shows no other picture as the
    // template, until the templates are in.
    v->showNoPicture();
    v->update();
    takeInput(false);
    return true;
}

void DrawROIWidget::picturesRead()
{
    loadWatched = false;
    PanelWindow* w = panelWindow();
    std::shared_ptr<StagePictures> taken = pictureLoad.result();
    pictureLoad = QFuture<std::shared_ptr<StagePictures>>();
    const int g = std::clamp(w->editDetect, 0, kStages - 1);
    CammerWidget* v = isHidden() ? nullptr : templatesView();
    // What the editor went on from meanwhile is let go unused.
    if (v && taken && taken->camera == v->cameraNo && taken->stage == g && !v->stageLoaded(g)) {
        // Files changed since the read began, or a camera opened anew: read
        // here, as any other use of the stage would.
        if (!(v->stageFilesUnchanged(*taken) && v->adoptStage(*taken)))
            v->useStage(g);
        noteRead(v, g);
    }
    taken.reset();
    if (!v) {
        takeInput(true);
        return;
    }
    // The editor may have gone on to another camera or stage meanwhile.
    if (loadPictures(g))
        return;
    takeInput(true);
    showSource(gSource);
    SlotChangePage();
}

void DrawROIWidget::noteRead(CammerWidget* v, int stage)
{
    readForEditor.insert(qMakePair(v->cameraNo, stage), v->stageReading(stage).stamp);
}

void DrawROIWidget::letGoOfPictures(const CammerWidget* keep, int keepStage)
{
    PanelWindow* w = panelWindow();
    for (auto it = readForEditor.begin(); it != readForEditor.end();) {
        const int camera = it.key().first;
        const int stage = it.key().second;
        if (keep && keep->cameraNo == camera && keepStage == stage) {
            ++it;
            continue;
        }
        CammerWidget* v = nullptr;
        for (int c = 0; c < numCamera && c < 8 && !v; ++c)
            if (w->cammerWidget[c] && w->cammerWidget[c]->cameraNo == camera)
                v = w->cammerWidget[c];
        if (v && v->stageLoaded(stage) && v->stageReading(stage).stamp == it.value())
            v->releaseStage(stage);
        it = readForEditor.erase(it);
    }
}

void DrawROIWidget::takeInput(bool on)
{
    setEnabled(on);
    PanelWindow* w = panelWindow();
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (CammerWidget* v = w->cammerWidget[c])
            v->setEnabled(on);
}
