#pragma once
// The region editor screen. Opened on the live image by the NG alarm (all
// cameras tiled) and after a resample; its "Re-detected" action inspects the
// alarming stage again and lets the verdict lift the alarm.
#include <QWidget>

class ColorButton;

class DrawROIWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrawROIWidget(QWidget* parent = nullptr);

    // Opens the editor; fromStart false: on the live image of the current stage.
    void Reset(bool fromStart);
    // Closes the editor and returns to the live views.
    void Restart();

    ColorButton* btnReCheck;
    // Back from the editor opened after a resample.
    ColorButton* btnReturn;

    // Cameras whose detection models must be retrained at the next save
    // (regions saved, templates changed in the editor).
    bool isRetrain[8] = {};

public slots:
    // Commits the region edits of every camera after asking once: change
    // records, saved store and masks, the shared-parameter copy, the table in
    // "PARAM.db", the positioning models; a save that fails leaves that
    // camera's saved regions as they were and tells the operator. Retrains
    // the marked cameras last, whatever the answer.
    void SlotSaveData();
    // "Re-detected": holds the machine for the stage again and inspects it on
    // every camera the operator has not taken out.
    void SlotReCheck();
    // Deletes every template of every camera and stage (a resample follows).
    void SlotTempDeleteAll();
    void SlotReturn();

protected:
    void paintEvent(QPaintEvent* event) override;
};
