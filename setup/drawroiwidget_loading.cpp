// The edited stage's templates and ignore points, read on the pool while the
// editor stands; on the Template source it takes no input and shows no
// picture until they are in. Then the source is shown as if they had been
// there.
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

bool DrawROIWidget::loadPictures(int stage)
{
    if (!loadingPictures()) {
        PanelWindow* w = panelWindow();
        QList<StagePictures> wanted;
        for (int c = 0; c < numCamera && c < 8; ++c)
            if (CammerWidget* v = w->cammerWidget[c]; v && stage < v->allocatedStages() && !v->stageLoaded(stage))
                wanted << v->stageReading(stage);
        if (wanted.isEmpty())
            return false;
        pictureLoad = QtConcurrent::mapped(wanted, readPictures);
        loadWatched = true;
        pictureWatcher->setFuture(pictureLoad);
    }
    // The template source takes no edit, and shows no other picture as the
    // template, until the templates are in. The other sources need them only
    // for what reads them at once anyway (a template added in the alarm).
    if (CammerWidget* v = shownView(); v && gSource == EditorSource::Template) {
        v->showNoPicture();
        v->update();
    }
    takeInput(gSource != EditorSource::Template);
    return true;
}

void DrawROIWidget::picturesRead()
{
    loadWatched = false;
    PanelWindow* w = panelWindow();
    const QList<std::shared_ptr<StagePictures>> read = pictureLoad.results();
    pictureLoad = QFuture<std::shared_ptr<StagePictures>>();
    for (const std::shared_ptr<StagePictures>& taken : read) {
        StagePictures& p = *taken;
        CammerWidget* v = nullptr;
        for (int c = 0; c < numCamera && c < 8 && !v; ++c)
            if (w->cammerWidget[c] && w->cammerWidget[c]->cameraNo == p.camera)
                v = w->cammerWidget[c];
        // Files changed since the read began, or a camera opened anew: read
        // here, as any other use of the stage would.
        if (v && !(v->stageFilesUnchanged(p) && v->adoptStage(p)))
            v->useStage(p.stage);
    }
    if (isHidden() || gSource < EditorSource::Template) {
        takeInput(true);
        return;
    }
    // The editor may have gone on to another stage meanwhile.
    if (loadPictures(std::clamp(w->editDetect, 0, kStages - 1)))
        return;
    takeInput(true);
    showSource(gSource);
    SlotChangePage();
}

void DrawROIWidget::takeInput(bool on)
{
    setEnabled(on);
    PanelWindow* w = panelWindow();
    for (int c = 0; c < numCamera && c < 8; ++c)
        if (CammerWidget* v = w->cammerWidget[c])
            v->setEnabled(on);
}
