#include "controlport.h"
#include "main.h"
#include "mojuwizard.h"
#include "network.h"

#include <QApplication>
#include <QDebug>
#include <QTextCodec>

#include <fcntl.h>
#include <sys/io.h>

int main(int argc, char** argv)
{
    (void)iopl(3);
    gfLED = open("/dev/led", O_RDWR);
    QApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qInfo() << "application" << MP_APP_VERSION << " release";
    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (int i = 0; i < 8; ++i) {
        pMutex[i] = new QMutex;
        phttpMutex[i] = new QMutex;
        isImageFill[i] = false;
    }
    gAppDirPath = QCoreApplication::applicationDirPath();
    gpWin = new MoJuWizard();
    writeVersionToJson();
    if (!QAM_NETMN::__instance)
        QAM_NETMN::__instance = new QAM_NETMN;
    QAM_NETMN::__instance->InitStart();
    gpControlIO->InitIOThread();
    gpWin->showFullScreen();
    return app.exec();
}
