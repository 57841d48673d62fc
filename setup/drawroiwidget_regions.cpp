// The region editor's drawing and deleting buttons: they set the drawing
// mode of the view shown, whose touches then draw (cammerwidgetdraw.cpp).
#include "drawroiwidget.h"

#include "cammerwidget.h"
#include "choosebox.h"
#include "colorbutton.h"
#include "main.h"
#include "panelstyle.h"
#include "panelwindow.h"
#include "warnbox.h"

// Callers check editing() first, so the view shown is taken to be present; the selection is
// dropped before the mode changes.
void DrawROIWidget::beginDrawing(int mode)
{
    PanelWindow* w = panelWindow();
    CammerWidget* v = shownView();
    v->DeselectROI();
    v->ShowHideROIPara();
    w->drawMode = mode;
}

// Every mode except an open polygon sets the polygon button back to "Draw Polygon".
void DrawROIWidget::SlotDrawRect()
{
    if (!editing())
        return;
    panelWindow()->isCopyArea = false;
    beginDrawing(DrawMode::Rectangle);
    btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
}

void DrawROIWidget::SlotDrawCircle()
{
    if (!editing())
        return;
    panelWindow()->isCopyArea = false;
    beginDrawing(DrawMode::Circle);
    btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
}

// Toggles: pressed in polygon mode, it closes the polygon, and the label goes back only if
// SavePolygon left the mode as Select.
void DrawROIWidget::SlotDrawPloygn()
{
    if (!editing())
        return;
    PanelWindow* w = panelWindow();
    w->isCopyArea = false;
    // Cleared here and set by SlotDrawHand, the one flag tells freehand from tapped polygons in
    // the same Polygon mode.
    w->isDrawHand = false;
    CammerWidget* v = shownView();
    if (w->drawMode == DrawMode::Polygon) {
        v->SavePolygon();
        if (w->drawMode == DrawMode::Select)
            btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
        v->update();
        return;
    }
    beginDrawing(DrawMode::Polygon);
    btnDrawPolygon->setText(PanelStyle::message(Msg::EndPolygon));
}

void DrawROIWidget::SlotDrawHand()
{
    if (!editing())
        return;
    PanelWindow* w = panelWindow();
    w->isCopyArea = false;
    w->isDrawHand = true;
    beginDrawing(DrawMode::Polygon);
    btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
}

void DrawROIWidget::SlotCopyArea()
{
    if (!editing())
        return;
    PanelWindow* w = panelWindow();
    w->isCopyArea = true;
    // Copying works from Select mode with isCopyArea set, and keeps the current selection.
    w->drawMode = DrawMode::Select;
    btnDrawPolygon->setText(PanelStyle::message(Msg::DrawPolygon));
}

void DrawROIWidget::SlotDeleteROI()
{
    if (!editing())
        return;
    PanelWindow* w = panelWindow();
    w->isCopyArea = false;
    CammerWidget* v = shownView();
    // selectedROI is -1 when no region is selected, and is set back to -1 once the region is
    // deleted.
    if (v->selectedROI < 0) {
        warn(Msg::DidntSelectedArea);
        return;
    }
    if (!ask(PanelStyle::message(Msg::BeSureToDeleteTheSelectedArea)))
        return;
    v->DeleteROI(v->selectedROI);
    v->selectedROI = -1;
    v->ShowHideROIPara();
    w->update();
}

void DrawROIWidget::SlotDeleteAllROI()
{
    if (!editing())
        return;
    PanelWindow* w = panelWindow();
    w->isCopyArea = false;
    if (!ask(PanelStyle::message(Msg::BeSureToDeleteAllTheAreas)))
        return;
    CammerWidget* v = shownView();
    const int g = w->editDetect;
    if (g < 0 || g >= kStages)
        return;
    // Only the edited store's count is zeroed; the saved store differs from it until SlotSaveData,
    // which regionsEdited detects.
    v->editStore->roiNum[g] = 0;
    v->selectedROI = -1;
    v->ShowHideROIPara();
    // The ignore points go with the regions only when the operator saves;
    // a NO to the save keeps them in memory and in their file.
    ignoreClearPending[w->showCamera][g] = true;
    w->update();
    v->update();
}

// Each pending flag is cleared even when the view is missing, so those clears are dropped;
// saveRegions calls this after a successful write or when the regions were not edited.
void DrawROIWidget::applyIgnoreClears(int camera)
{
    CammerWidget* v = panelWindow()->cammerWidget[camera];
    for (int g = 0; g < kStages; ++g) {
        if (!ignoreClearPending[camera][g])
            continue;
        ignoreClearPending[camera][g] = false;
        if (v)
            v->ClearIgnorePoint(g);
    }
}
