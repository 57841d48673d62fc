#pragma once
// The main window of a 1920 x 1080 panel for the tests of its parts: a fresh
// working folder and a window on fake cameras for each case, and what the
// checks of its pictures count.
#include "panelfixture.h"
#include "colorbutton.h"
#include "drawroiwidget.h"
#include "edit.h"
#include "indexbutton.h"
#include "iostatus.h"
#include "numberinput.h"
#include "paneldevices.h"
#include "panelstyle.h"
#include "passwordbox.h"
#include "recordpictures.h"
#include "simscene.h"
#include "skinpictures.h"
#include "striptexts.h"
#include "viewlayout.h"
#include "wizardparawidget.h"

#include <QPainter>
#include <QScreen>
#include <QtTest>
#include <cstring>

using namespace panel;

namespace partsfixture {

constexpr int kW = 640;
constexpr int kH = 480;

// A synthetic mould plate, with a part left behind when `defect`.
inline std::vector<unsigned char> mouldFrame(bool defect)
{
    sim::ImageSource scene;
    scene.configure("mould", kW, kH);
    scene.forceDefect(defect ? 1 : 0);
    std::vector<unsigned char> frame(size_t(kW) * kH * 4);
    scene.render(0, 0.0, 1, frame.data());
    return frame;
}

inline bool isRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
inline bool isGreen(QRgb c)
{
    return qGreen(c) > 170 && qRed(c) < 110 && qBlue(c) < 110;
}
inline bool isDarkBlue(QRgb c)
{
    return qBlue(c) > 100 && qRed(c) < 40 && qGreen(c) < 40;
}
inline int count(const QImage& img, const QRect& area, bool (*pred)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(img.pixel(x, y));
    return n;
}

inline QString shotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(MP_BINARY_DIR "/screenshots"));
    return QStringLiteral(MP_BINARY_DIR "/screenshots/") + name;
}

// Answers the login box once it shows: types `entry` and confirms; with
// `thenCancel` a rejected entry is followed by Cancel.
inline void answerLogin(const QString& entry, bool thenCancel = false)
{
    auto* poll = new QTimer;
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* box = qobject_cast<PasswordBox*>(QApplication::activeModalWidget());
        if (!box && deadline->elapsed() < 10000)
            return;
        if (box) {
            box->passwordEdit->setText(entry);
            box->confirmButton->click();
            if (thenCancel && box->isVisible())
                box->cancelButton->click();
        }
        poll->stop();
        poll->deleteLater();
        delete deadline;
    });
    poll->start(10);
}

// A fresh working folder for each case and the window built on it; the
// test's initTestCase, init and cleanup call startProcess, openFolder and
// closeWindow.
struct PartsWindow {
    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;

    void build(int cameras, const std::function<void(WizardPara&)>& settings = {}, int language = 1)
    {
        folder->editParams(
            [&](WizardPara& p) {
                p.isPswUsed = 0;
                p.setPasswordText("1234");
                if (settings)
                    settings(p);
            },
            language);
        FakeCamera::install(cameras, kW, kH);
        const std::vector<unsigned char> frame = mouldFrame(false);
        for (int i = 0; i < cameras; ++i)
            FakeCamera::state(i).frame.assign(frame.begin(), frame.end());
        w = buildWindow();
        QCOMPARE(numCamera, cameras);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (int i = 0; i < numCamera; ++i)
            w->cammerWidget[i]->UpdateImage();
    }

    // Region j of a stage of a view: a rectangle in display coordinates,
    // defect algorithm, with the verdict data an inspection leaves.
    void addRegion(int view, int stage, int j, QRect display, bool ok, int value)
    {
        CammerWidget* v = w->cammerWidget[view];
        CammerSingleton& s = *v->savedStore;
        s.roiNum[stage] = qMax(s.roiNum[stage], j + 1);
        s.roiFunc[stage][j] = 0;
        s.roiPara1[stage][j] = 25;
        s.roiPara2[stage][j] = 100;
        s.roiPara3[stage][j] = 3;
        s.roiShape[stage][j] = kShapeRect;
        s.roiRect[stage][j].rect = display;
        s.roiRect[stage][j].setShowA(v->showScaleX, v->showScaleY);
        s.roiRect[stage][j].setImageRect();
        v->regionOK[stage][j] = ok;
        v->regionValue[stage][j] = value;
        if (!ok)
            v->detectOK = false;
    }

    // A part left in region j: its pixels marked and one defect box.
    void markDefect(int view, int stage, int j, QRect image)
    {
        CammerWidget* v = w->cammerWidget[view];
        for (int y = image.top(); y <= image.bottom(); ++y)
            for (int x = image.left(); x <= image.right(); ++x)
                v->blobImage[size_t(y) * size_t(v->imageWidth) + size_t(x)] = 255;
        auto& boxes = v->defectBoxes[stage][j];
        boxes[0][0] = 1;
        boxes[1][0] = image.left();
        boxes[1][1] = image.top();
        boxes[1][2] = image.right() + 1;
        boxes[1][3] = image.bottom() + 1;
    }

    void setInputsAndOutputs(int in, int out)
    {
        setInputs(in);
        for (int i = 0; i < 4; ++i)
            gpControlIO->IOInTrigger(i);
        for (int k = 0; k < 8; ++k)
            gpControlIO->IOSetOut(k, (out >> k) & 1);
        gpControlIO->IOFlashOut();
    }

    void startProcess()
    {
        initProcess();
        LoadSkinPictures(QStringLiteral(MP_BINARY_DIR "/workdir-template/images/"));
        PanelStyle::installFontNames();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    }
    void openFolder()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        PasswordBox::clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 30)); };
    }
    void closeWindow()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
        PasswordBox::clock = &QDateTime::currentDateTime;
    }
};

} // namespace partsfixture
