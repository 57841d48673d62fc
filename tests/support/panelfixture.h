#pragma once
// A main window in a fresh working folder laid out from the build's template,
// on the tests' own cameras, without an IO board and with its timers quiet:
// the test drives the cycle itself (Run, TimerUp, ...) and reads the output
// word the port publishes.
#include "cammerwidget.h"
#include "controlport.h"
#include "drawroiwidget.h"
#include "fakecamera.h"
#include "main.h"
#include "messagetable.h"
#include "modalanswers.h"
#include "mojuwizard.h"
#include "paramcheck.h"
#include "paramstore.h"
#include "savefialimagethread.h"
#include "wizardpara.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace panel {

// The process-wide things a window needs, once per test program.
inline void initProcess()
{
    if (!pMutexIO)
        pMutexIO = new QMutex;
    if (!pMutexSaveFail)
        pMutexSaveFail = new QMutex;
    fillMessageTable();
    // A name of this process alone: the port takes a lock file named after
    // the device before it finds the device missing, and a name shared by
    // all test programs makes them meet on that lock.
    qputenv("MOULDPANEL_SERIAL", "/nonexistent/ttyIO-" + QByteArray::number(QCoreApplication::applicationPid()));
}

// The cameras' locks that start-up makes, for a test that runs the views'
// camera traffic as the panel does.
inline void initCameraLocks()
{
    for (int i = 0; i < 8; ++i) {
        if (!pMutex[i])
            pMutex[i] = new QMutex;
        if (!phttpMutex[i])
            phttpMutex[i] = new QMutex;
    }
}

class Folder {
public:
    Folder()
    {
        root = dir.path() + "/work";
        QProcess cp;
        cp.start("cp", {"-a", QStringLiteral(MP_BINARY_DIR "/workdir-template"), root});
        cp.waitForFinished(30000);
        qputenv("MOULDPANEL_ROOT", (dir.path() + "/root").toLocal8Bit());
        QDir::setCurrent(root);
        // Region tables from camera 0 on.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(root + "/PARAM.db");
        db.open();
        QSqlQuery q(db);
        for (int c = 0; c < 8; ++c)
            q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cammer%1(name TEXT, value TEXT)").arg(c));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("fixture");
    }
    // Back to the test's own working folder: files the panel's writers put
    // down by a relative name after the test ("count.txt") land there, not
    // in the shared temporary folder.
    ~Folder() { QDir::setCurrent(home); }
    bool ok() const { return QFile::exists(root + "/PARAM.db"); }

    // Changes the stored parameters (before the window is built).
    void editParams(const std::function<void(WizardPara&)>& change, int storedLanguage = 1)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(root + "/PARAM.db");
            db.open();
            WizardPara p;
            int language = 1;
            ParamStore::load(p, db, language);
            change(p);
            ParamStore::save(p, db, storedLanguage);
            db.close();
        }
        QSqlDatabase::removeDatabase("fixture");
    }
    // Adds a rectangular region (display coordinates) to a camera's stage.
    void addRegion(int camera, int stage, int region, QRect display, int out = 0)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(root + "/PARAM.db");
            db.open();
            QSqlQuery q(db);
            const QString table = QStringLiteral("cammer%1").arg(camera);
            q.exec(QStringLiteral("DELETE FROM %1 WHERE name='detect%2'").arg(table).arg(stage));
            q.exec(QStringLiteral("INSERT INTO %1 VALUES('detect%2','%3 0 0 0 0 0 0 0 0')").arg(table).arg(stage).arg(region + 1));
            q.exec(QStringLiteral("INSERT INTO %1 VALUES('ROI%2-%3','3 25 100 0 1 %4 0 %5 %6 %7 %8 ')")
                       .arg(table).arg(stage).arg(region).arg(out)
                       .arg(display.left()).arg(display.top()).arg(display.right()).arg(display.bottom()));
            db.close();
        }
        QSqlDatabase::removeDatabase("fixture");
    }

    QString home = QDir::currentPath();
    QTemporaryDir dir;
    QString root;
};

// Builds the window and silences its own timers.
inline MoJuWizard* buildWindow()
{
    auto* w = new MoJuWizard;
    for (QTimer* t : {w->runTimer, w->fpsTimer, w->checkDateTimer})
        t->stop();
    for (int i = 0; i < numCamera; ++i)
        w->cammerWidget[i]->fpsCheckTimer->stop();
    return w;
}

// The region editor reads its stage's pictures on the pool: whether they
// are in within the time-out.
inline bool editorReady(const DrawROIWidget* e)
{
    return QTest::qWaitFor([e] { return !e->loadingPictures(); }, 10000);
}

inline void destroyWindow(MoJuWizard*& w)
{
    dropModalAnswers();
    delete w;
    w = nullptr;
    delete gpWPara;
    gpWPara = nullptr;
    delete gpWParaBak;
    gpWParaBak = nullptr;
    gisUseSimulateCamera = 0;
    gSource = EditorSource::Closed;
    gFromTrain = 0;
    gisReTrain = gisReShape = false;
    // The line's words are the process's (the window's IO thread ended with
    // it): the next test's window must not take this one's open mould or
    // held outputs for its own before it has read a board.
    QMutexLocker lock(pMutexIO);
    gDataIn = 0;
    gDataOut = 0;
}

// A test's window in its own fresh folder: the fixtures start them their
// way; stop() ends both.
struct WindowFixture {
    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;

    // The fresh folder, which the test may change before the window reads it.
    void openFolder()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
    }
    // The window on `cameras` of the tests' own cameras of width x height,
    // every one of them with its view.
    void openWindow(int cameras, int width = 64, int height = 48)
    {
        FakeCamera::install(cameras, width, height);
        w = buildWindow();
        QCOMPARE(numCamera, cameras);
    }

    void stop()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
    }
};

inline int outputs()
{
    QMutexLocker lock(pMutexIO);
    return gDataOut;
}

inline void setInputs(int word)
{
    QMutexLocker lock(pMutexIO);
    gDataIn = word;
}

} // namespace panel
