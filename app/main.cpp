#include "controlport.h"
#include "logmanager.h"
#include "main.h"
#include "messagetable.h"
#include "mojuwizard.h"
#include "network.h"
#include "process.h"

#include "mapplication.h"

#include <QApplication>
#include <QDebug>
#include <QTextCodec>
#include <QTimer>

#include <fcntl.h>
#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#endif

namespace {

// The skin pictures, loaded once; a missing file gives an empty picture that
// draws nothing.
void loadSkin()
{
    const auto load = [](const char* name) { return new QPixmap(QStringLiteral("./images/") + name); };
    gpPixmapLogo = load("logo.bmp");
    gpPixmapBG = load("background.png");
    gpPixmapTitle = load("title.png");
    gpPixmapLine = load("line.png");
    gpPixmapEdit = load("edit.png");
    gpPixmapSlideru = load("slideru.png");
    gpPixmapSliderd = load("sliderd.png");
    gpPixmapSlidert = load("slidert.png");
    gpPixmapButton[0] = load("buttonu.png");
    gpPixmapButton[1] = load("buttond.png");
    gpPixmapOUT[0] = load("OUT1.png");
    gpPixmapOUT[1] = load("OUT0.png");
    const char* const move[7] = {"Origin.png",   "MoveUp.png",       "MoveDown.png",      "MoveLeft.png",
                                 "MoveRight.png", "EnlargeScale.png", "ReductionScale.png"};
    for (int i = 0; i < 7; ++i)
        gpPixmapMove[i] = load(move[i]);
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__x86_64__) || defined(__i386__)
    (void)iopl(3);
#endif
    gfLED = open(PanelProcess::platformPath("/dev/led").toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);

    if (!MApplication::_instance)
        MApplication::_instance = new MApplication(argc, argv);

    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    if (!LogManager::__instance)
        LogManager::__instance = new LogManager();

    qInfo() << "application" << MP_APP_VERSION << " release";

    pMutexIO = new QMutex;
    pMutexSaveFail = new QMutex;
    for (int i = 0; i < 8; ++i) {
        pMutex[i] = new QMutex;
        phttpMutex[i] = new QMutex;
        isImageFill[i] = false;
    }

    fillMessageTable();
    loadSkin();
    gAppDirPath = QCoreApplication::applicationDirPath();

    gpWin = new MoJuWizard();
    writeVersionToJson();

    if (!QAM_NETMN::__instance)
        QAM_NETMN::__instance = new QAM_NETMN;
    QAM_NETMN::__instance->InitStart();

    gpControlIO->InitIOThread();
    gpWin->showFullScreen();

    QTimer::singleShot(0, [] { qDebug("start-up complete, event loop running"); });
    return QApplication::exec();
}
