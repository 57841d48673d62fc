/*
 * A frameless grey progress dialog with a 0 to 100 range and a cancel button, styled for its
 * label, bar and button.
 */
#include "ccomp_progressdialog.h"

CComp_ProgressDialog::CComp_ProgressDialog(QWidget* parent) : QProgressDialog(parent)
{
    setLabelText(tr("please wait..."));
    setCancelButtonText(tr("cancel"));
    setRange(0, 100);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // Zero minimum duration shows the dialog as soon as any progress is set instead of after the
    // default wait.
    setMinimumDuration(0);
    setAutoFillBackground(true);
    setStyleSheet("QProgressDialog{background-color:#606060;border:1px solid orange;text-align:left;}"
                  "QProgressBar{background:white;font-size:15px;text-align:center;}"
                  "QProgressBar::chunk{background-color:#3498DB;border-radius:2px;}"
                  "QLabel{color:white;font-size:20px;}"
                  "QPushButton{width:80px;height:40px;color:white;font-size:15px;background-color:#E91E63;}"
                  "QPushButton:hover{background-color:#FFC107;}");
}
