#pragma once
// The login box: the operator password grants level 1, the administrator
// code (fixed, or followed by the date and hour "MMddhh") level 2.
#include <QDialog>

class Edit;

class PasswordBox : public QDialog {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent = nullptr);

    // The level a code grants: 2 administrator, 1 operator, 0 none.
    static int levelOf(const QString& code);

    Edit* field;
    // The second form: grants `granted` to one caller without changing the
    // main window's level.
    bool grantOnly = false;
    int granted = 0;

public slots:
    // Checks the typed code, sets the main window's level and closes.
    void accept() override;
};
