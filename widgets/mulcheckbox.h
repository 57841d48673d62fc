#pragma once
// A drop-down whose popup is a list of check boxes.
#include <QComboBox>

class QListWidget;

class MulCheckbox : public QComboBox {
    Q_OBJECT
public:
    explicit MulCheckbox(QWidget* parent = nullptr);
    void addChkItem(const QString& text, bool checked);
    QListWidget* list() const { return m_list; }

private:
    QListWidget* m_list;
};
