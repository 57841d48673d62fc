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
        return 2;
    if (accessLevel != 0)
        return accessLevel;
    if (gpPasswordBox)
        gpPasswordBox->exec();
    return accessLevel;
}

bool MoJuWizard::CheckRoot()
{
    if (accessLevel == 2)
        return true;
    if (gpPasswordBox)
        gpPasswordBox->exec();
    return accessLevel == 2;
}

void MoJuWizard::TimerLogout()
{
    logoutTimer->stop();
    accessLevel = 0;
    if (ioStatusWidget)
        ioStatusWidget->update();
}
