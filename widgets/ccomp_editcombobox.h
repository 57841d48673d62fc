#pragma once
// An editable drop-down that selects its whole text on focus, ignores Return
// and signals presses.
#include <QComboBox>

class CComp_EditComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CComp_EditComboBox(QWidget* parent = nullptr);

signals:
    void click();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
