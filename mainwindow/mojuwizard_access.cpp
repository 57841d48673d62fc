// Access levels of the main window: the login asked by protected commands and
// the automatic logout.
#include "mojuwizard.h"

#include "iostatus.h"
#include "numberinput.h"
#include "passwordbox.h"
#include "wizardpara.h"

#include <QTimer>

int MoJuWizard::CheckPassword()
{
    if (!gpWPara || !gpWPara->isPswUsed)
        return AccessLevel::Administrator;
    if (accessLevel != AccessLevel::None)
        return accessLevel;
    if (gpPasswordBox)
        gpPasswordBox->exec();
    return accessLevel;
}

bool MoJuWizard::CheckRoot()
{
    if (accessLevel == AccessLevel::Administrator)
        return true;
    if (gpPasswordBox)
        gpPasswordBox->exec();
    return accessLevel == AccessLevel::Administrator;
}

void MoJuWizard::TimerLogout()
{
    logoutTimer->stop();
    accessLevel = AccessLevel::None;
    if (ioStatusWidget)
        ioStatusWidget->update();
}
