#pragma once
// A titled list of text buttons; the chosen button's text is signalled.
#include <QDialog>

class QLabel;
class QVBoxLayout;

class CComp_MoreDialog : public QDialog {
    Q_OBJECT
public:
    CComp_MoreDialog(const QString& title, QWidget* parent = nullptr);
    void addBtn(const QString& text);
    QLabel* messageLabel() const { return m_message; }

signals:
    void sigClick(QString text);

private:
    QLabel* m_message;
    QLabel* m_title;
    QVBoxLayout* m_buttons;
};
