/*
 * Puts a drop-down of calibration point counts on the yes/no box, with the question drawn in a
 * band above it.
 */
#pragma once
// A choice of touch-calibration point counts (" 4 ", " 9 ", " 25 ").
#include "choosebox.h"

class ComboBox;

class ChooseCaliNumWidget : public ChooseBox {
public:
    explicit ChooseCaliNumWidget(QWidget* parent = nullptr);
    ComboBox* comboBox() const { return m_combo; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ComboBox* m_combo;
};
