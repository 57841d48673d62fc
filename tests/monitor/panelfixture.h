#pragma once
// A main window in a fresh working folder laid out from the build's template,
// on the tests' own cameras, without an IO board and with its timers quiet:
// the test drives the cycle itself (Run, TimerUp, ...) and reads the output
// word the port publishes.
#include "cammerwidget.h"
#include "controlport.h"
#include "fakecamera.h"
#include "main.h"
#include "messagetable.h"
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

// The answers waiting for a box (see answerNextModal).
inline QObject* modalAnswers()
{
    static QObject* holder = new QObject; // outlives the application on purpose
    return holder;
}

// Answers the next modal box with YES (accept) or NO (reject) as soon as it
// shows; gives up after ten seconds, or when the test's window is destroyed
// (an answer left over from one test must not answer the next test's box,
// nor write into its text, which is gone by then).
inline void answerNextModal(bool yes, QString* text = nullptr)
{
    auto* poll = new QTimer(modalAnswers());
    QElapsedTimer deadline;
    deadline.start();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QDialog*>(w)) {
            if (text)
                *text = box->property("text").toString();
            yes ? box->accept() : box->reject();
        } else if (deadline.elapsed() < 10000) {
            return;
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

// Drops the answers no box has taken.
inline void dropModalAnswers()
{
    const QList<QTimer*> left = modalAnswers()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    for (QTimer* poll : left)
        if (poll->isActive())
            qWarning("a box this test was to answer never came");
    qDeleteAll(modalAnswers()->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
}

// The process-wide things a window needs, once per test program.
inline void initProcess()
{
    if (!pMutexIO)
        pMutexIO = new QMutex;
    if (!pMutexSaveFail)
        pMutexSaveFail = new QMutex;
    fillMessageTable();
    qputenv("MOULDPANEL_SERIAL", "/nonexistent/ttyIO");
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
    ~Folder() { QDir::setCurrent(QDir::tempPath()); }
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
    gSource = -1;
    gFromTrain = 0;
    gisReTrain = gisReShape = false;
}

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
