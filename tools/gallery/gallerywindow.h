#pragma once
// One screen that shows every component of the touch toolkit as an operator
// sees it: fields, pads, sliders, boxes and dialogs.
#include <QWidget>

class GalleryWindow : public QWidget {
public:
    GalleryWindow();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void addFields();
    void addPads();
    void addBoxes();
};
