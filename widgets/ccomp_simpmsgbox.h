#pragma once
// A scrollable message with cancel and OK buttons and a close button;
// exec() gives 1 for OK, 0 for cancel and -1 for close.
#include <QDialog>

class QPushButton;

class CComp_SimpMsgBox : public QDialog {
    Q_OBJECT
public:
    CComp_SimpMsgBox(const QString& message, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* closeButton() const { return m_close; }

private:
    QPushButton* m_cancel;
    QPushButton* m_ok;
    QPushButton* m_close;
};
