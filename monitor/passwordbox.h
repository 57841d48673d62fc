#pragma once
// The login box and its one-time form.
//
// The login box (PasswordBox, one instance gpPasswordBox made by the main
// window) takes the operator password (a setting) or the administrator code
// and sets the main window's access level: 1 operator, 2 administrator. With
// passwords in use the administrator code is dated: "6073" followed by the
// local date and hour "MMddhh", so it changes every hour; without them the
// plain "6073" is taken. A wrong entry empties the field, says so and drops
// the level to 0; the box stays open for another try.
//
// PasswordDialog grants a level to one caller for one action (grantedLevel)
// without touching the main window's level; its administrator code is always
// the dated one.
//
// The shared keypad's confirm submits the login box while it is shown.
#include <QDateTime>
#include <QDialog>

class ColorButton;
class Edit;

class PasswordBox : public QDialog {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent = nullptr);

    static constexpr const char* kAdminCode = "6073";
    // The administrator code of the hour of `now`.
    static QString datedCode(const QDateTime& now);
    // The clock the dated code is taken from (tests set their own).
    static QDateTime (*clock)();
    // The level an entry grants: 2 for the administrator code (the dated one
    // when `dated`), 1 for the operator password, else 0.
    static int levelFor(const QString& entry, bool dated);

    ColorButton* confirmButton;
    ColorButton* cancelButton;
    Edit* passwordEdit;
    // 2 from a rejected entry until the field is next emptied, else 0.
    int wrongState = 0;
    // A rejection told in more than one line (the field's placeholder has
    // one): painted under the field until something is typed.
    QString wrongNote;

public slots:
    void accept() override;
    void SlotTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Whether the administrator code is the dated one.
    virtual bool datedAdmin() const;
    // An accepted (level > 0) or rejected (0) entry.
    virtual void grant(int level);
};

class PasswordDialog : public PasswordBox {
    Q_OBJECT
public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // 2 administrator, 1 operator from the last accepted entry; 0 after a
    // rejection and whenever the dialog is shown.
    int grantedLevel = 0;

protected:
    void showEvent(QShowEvent* e) override;
    bool datedAdmin() const override { return true; }
    void grant(int level) override { grantedLevel = level; }
};
