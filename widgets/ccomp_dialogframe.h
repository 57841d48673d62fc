#pragma once
// The frameless dialog frame of the network dialogs: a dark 60-px title bar
// with the title and an OK button ("确定", closes on the press), and an empty
// content widget below for the derived dialog's controls.
#include <QDialog>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStyledItemDelegate;

class CComp_DialogFrame : public QDialog {
    Q_OBJECT
public:
    CComp_DialogFrame(const QString& title, QWidget* parent = nullptr);

    void setTitleText(QString title);
    // Inserts a widget into the title bar just before the OK button.
    void addTitleWgt(QWidget* widget);
    QWidget* contentWidget() const { return m_content; }
    QPushButton* okButton() const { return m_ok; }
    QLabel* titleLabel() const { return m_title; }

    // Each sets the target's style sheet to the common look followed by `extra`.
    static void setStylePushButton(QPushButton* button, const QString& colour, int fontSize, const QString& extra);
    static void setStyleLineEdit(QLineEdit* edit, const QString& extra);
    static void setStyleCombobox(QComboBox* box, QStyledItemDelegate* delegate, const QString& extra);
    static void setDefaultWgt(QWidget* widget, const QString& extra);

public slots:
    virtual void acceptDialog();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QLabel* m_title;
    QWidget* m_content;
    QHBoxLayout* m_titleRow;
    QPushButton* m_ok;
    bool m_pressed = false;
    QPoint m_lastGlobal;
    QPoint m_pressPos;
    bool m_movable = false;
};
