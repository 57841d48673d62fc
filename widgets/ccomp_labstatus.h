#pragma once
// A 35 x 35 status icon: busy animation, OK picture or error picture.
#include <QLabel>
#include <QPixmap>

class QMovie;

class CComp_LabStatus : public QLabel {
public:
    enum STATUS { OK = 0, BUSY = 1, ERROR = 2 };
    explicit CComp_LabStatus(QWidget* parent = nullptr);
    // 0 OK picture, 1 busy animation, 2 error picture; any other value keeps
    // what is shown. The status is stored and the label shown in every case.
    void setStatus(int status);
    int status() const { return m_status; }

private:
    int m_status = BUSY;
    QMovie* m_busy;
    QPixmap m_ok;
    QPixmap m_error;
};
