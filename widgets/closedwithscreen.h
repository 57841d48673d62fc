#pragma once
// While it lives, a modal box asked from a screen is closed with `result`
// when that screen is hidden under it: an NG alarm takes the panel away from
// the screen, and an answer given afterwards would act for a screen that is
// gone (a half-typed login submitted as wrong, a restart over the alarm).
// The box is closed before the screen's own hide handling runs.
#include <QDialog>
#include <QObject>
#include <QPointer>

class ClosedWithScreen : public QObject {
public:
    ClosedWithScreen(QWidget* screen, QDialog* box, int result);
    ~ClosedWithScreen() override;
    ClosedWithScreen(const ClosedWithScreen&) = delete;
    ClosedWithScreen& operator=(const ClosedWithScreen&) = delete;

    // Whether the box was closed because the screen went.
    bool closed() const { return wasClosed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> screen;
    QPointer<QDialog> box;
    int result;
    bool wasClosed = false;
};
