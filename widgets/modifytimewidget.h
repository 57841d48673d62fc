#pragma once
// The date and time box (750 x 370): the owner loads the editor
// (editDateTime->ShowDateTime()), runs exec(), and after 1 applies it
// (editDateTime->setSysDateTime()).
#include "choosebox.h"

class EditDateTime;

class ModifyTimeWidget : public ChooseBox {
public:
    explicit ModifyTimeWidget(QWidget* parent = nullptr);

    EditDateTime* editDateTime;

protected:
    void paintEvent(QPaintEvent* e) override;
};
