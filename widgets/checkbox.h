#pragma once
// The toolkit's check box: yellow 28-px text, a 32-px indicator.
#include <QCheckBox>

class CheckBox : public QCheckBox {
public:
    CheckBox(QWidget* parent, const QString& text);
    // 1 when ticked (a partly ticked box reads 0).
    int value() const { return checkState() == Qt::Checked ? 1 : 0; }
    void setValue(int v) { setCheckState(v != 0 ? Qt::Checked : Qt::Unchecked); }
};
