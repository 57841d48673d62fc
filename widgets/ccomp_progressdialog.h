#pragma once
// A styled frameless progress dialog from 0 to 100, shown at once.
#include <QProgressDialog>

class CComp_ProgressDialog : public QProgressDialog {
    Q_OBJECT
public:
    explicit CComp_ProgressDialog(QWidget* parent = nullptr);
};
