/*
 * Shows a restart question on the shared choose box. It returns kNotAnswered when there is no box,
 * or when the panel window is in the alarm state before the box opens or after it closes.
 */
#include "restartquestion.h"

#include "choosebox.h"
#include "closedwithscreen.h"
#include "main.h"
#include "panelwindow.h"

#include <QDebug>

namespace RestartQuestion {

namespace {
bool alarmHolds()
{
    const auto* w = qobject_cast<const PanelWindow*>(gpWin);
    return w && w->screenState == ScreenState::Alarm;
}
} // namespace

int ask(QWidget* screen, const QString& question)
{
    if (!gpChooseBox)
        return kNotAnswered;
    if (alarmHolds()) {
        qInfo().noquote() << "not asked while an NG alarm holds:" << question.simplified();
        return kNotAnswered;
    }
    // The guard is set up before exec so that closed() can report afterwards whether the box
    // closed along with the screen. Any answer other than kYes counts as kNo.
    const ClosedWithScreen interrupted(screen, gpChooseBox, kNotAnswered);
    gpChooseBox->setText(question);
    const int answer = gpChooseBox->exec();
    if (interrupted.closed() || alarmHolds()) {
        qInfo().noquote() << "not answered: an NG alarm came while it was asked:" << question.simplified();
        return kNotAnswered;
    }
    return answer == kYes ? kYes : kNo;
}

} // namespace RestartQuestion
