// The main window around the cycle, on a 1920 x 1080 screen: the login box
// and the access levels, the lamp strip, the button bar and its commands, the
// view layout and zoom, what a camera view paints, and screenshots of the
// panel for a look by eye.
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

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

// A synthetic mould plate, with a part left behind when `defect`.
std::vector<unsigned char> mouldFrame(bool defect)
{
    sim::ImageSource scene;
    scene.configure("mould", kW, kH);
    scene.forceDefect(defect ? 1 : 0);
    std::vector<unsigned char> frame(size_t(kW) * kH * 4);
    scene.render(0, 0.0, 1, frame.data());
    return frame;
}

bool isRed(QRgb c)
{
    return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
}
bool isGreen(QRgb c)
{
    return qGreen(c) > 170 && qRed(c) < 110 && qBlue(c) < 110;
}
bool isDarkBlue(QRgb c)
{
    return qBlue(c) > 100 && qRed(c) < 40 && qGreen(c) < 40;
}
int count(const QImage& img, const QRect& area, bool (*pred)(QRgb))
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += pred(img.pixel(x, y));
    return n;
}

QString shotPath(const QString& name)
{
    QDir().mkpath(QStringLiteral(MP_BINARY_DIR "/screenshots"));
    return QStringLiteral(MP_BINARY_DIR "/screenshots/") + name;
}

// Answers the login box once it shows: types `entry` and confirms; with
// `thenCancel` a rejected entry is followed by Cancel.
void answerLogin(const QString& entry, bool thenCancel = false)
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

} // namespace

class TstMainWindowParts : public QObject {
    Q_OBJECT

    Folder* folder = nullptr;
    MoJuWizard* w = nullptr;

    void build(int cameras, const std::function<void(WizardPara&)>& settings = {})
    {
        folder->editParams([&](WizardPara& p) {
            p.isPswUsed = 0;
            p.setPasswordText("1234");
            if (settings)
                settings(p);
        });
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

private slots:
    void initTestCase()
    {
        initProcess();
        LoadSkinPictures(QStringLiteral(MP_BINARY_DIR "/workdir-template/images/"));
        PanelStyle::installFontNames();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    }
    void init()
    {
        folder = new Folder;
        QVERIFY(folder->ok());
        PasswordBox::clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(7, 30)); };
    }
    void cleanup()
    {
        destroyWindow(w);
        delete folder;
        folder = nullptr;
        PasswordBox::clock = &QDateTime::currentDateTime;
    }

    // ---- access levels ----

    void credentials_data()
    {
        QTest::addColumn<int>("passwords");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("level");
        QTest::newRow("plain code, no passwords") << 0 << "6073" << 2;
        QTest::newRow("plain code, passwords") << 1 << "6073" << 0;
        QTest::newRow("dated code of this hour") << 1 << "6073030507" << 2;
        QTest::newRow("dated code of the last hour") << 1 << "6073030506" << 0;
        QTest::newRow("operator password") << 1 << "1234" << 1;
        QTest::newRow("operator password, no passwords") << 0 << "1234" << 1;
        QTest::newRow("wrong") << 1 << "999" << 0;
        QTest::newRow("empty") << 1 << "" << 0;
    }
    void credentials()
    {
        QFETCH(int, passwords);
        QFETCH(QString, entry);
        QFETCH(int, level);
        build(1, [&](WizardPara& p) { p.isPswUsed = passwords; });
        auto* box = static_cast<PasswordBox*>(gpPasswordBox);
        w->accessLevel = 1;
        box->show();
        box->passwordEdit->setText(entry);
        box->accept();
        QCOMPARE(w->accessLevel, level);
        QCOMPARE(box->isVisible(), level == 0);
        if (level == 0) {
            QVERIFY(box->passwordEdit->text().isEmpty());
            QCOMPARE(box->passwordEdit->placeholderText(), QString("The password is wrong"));
        }
        box->hide();
    }

    // The one-time form grants to its caller only; its administrator code is
    // always the dated one.
    void passwordDialog()
    {
        build(1);
        PasswordDialog dialog(w);
        w->accessLevel = 0;
        for (const auto& row : QList<QPair<QString, int>>{{"1234", 1}, {"6073", 0}, {"6073030507", 2}}) {
            dialog.show();
            QCOMPARE(dialog.grantedLevel, 0);
            dialog.passwordEdit->setText(row.first);
            dialog.accept();
            QCOMPARE(dialog.grantedLevel, row.second);
            QCOMPARE(w->accessLevel, 0);
            dialog.hide();
        }
    }

    void hintFollowsTheField()
    {
        build(1);
        auto* box = static_cast<PasswordBox*>(gpPasswordBox);
        box->show();
        QCOMPARE(box->passwordEdit->placeholderText(), QString("Password:"));
        box->passwordEdit->setText("55");
        box->accept();
        QCOMPARE(box->passwordEdit->placeholderText(), QString("The password is wrong"));
        box->passwordEdit->setText("5");
        QVERIFY(box->passwordEdit->placeholderText().isEmpty());
        box->passwordEdit->setText("");
        QCOMPARE(box->passwordEdit->placeholderText(), QString("Password:"));
        box->hide();
    }

    void checkPassword()
    {
        build(1);
        // Without passwords everything is allowed, without a dialog.
        QCOMPARE(w->CheckPassword(), 2);
        gpWPara->isPswUsed = 1;
        w->accessLevel = 1;
        QCOMPARE(w->CheckPassword(), 1);
        w->accessLevel = 0;
        answerLogin("1234");
        QCOMPARE(w->CheckPassword(), 1);
        // The administrator check asks again; a wrong entry and Cancel leave 0.
        answerLogin("77", true);
        QVERIFY(!w->CheckRoot());
        QCOMPARE(w->accessLevel, 0);
        answerLogin("6073030507");
        QVERIFY(w->CheckRoot());
        QCOMPARE(w->accessLevel, 2);
        QVERIFY(w->CheckRoot());
    }

    // The keypad's confirm submits the login box.
    void keypadSubmits()
    {
        build(1);
        auto* box = static_cast<PasswordBox*>(gpPasswordBox);
        w->accessLevel = 0;
        box->show();
        box->passwordEdit->setText("1234");
        QVERIFY(gpNumPad);
        gpNumPad->confirmKey()->click();
        QCOMPARE(w->accessLevel, 1);
        QVERIFY(!box->isVisible());
    }

    // The keypad opened from the login box covers none of its buttons, stays
    // on the display, and its keys type and submit the entry.
    void loginKeypadLeavesButtonsFree_data()
    {
        QTest::addColumn<int>("lan");
        QTest::newRow("English") << 1;
        QTest::newRow("Japanese (wider field)") << 3;
    }
    void loginKeypadLeavesButtonsFree()
    {
        QFETCH(int, lan);
        build(1);
        const int oldLan = gLan;
        gLan = lan;
        PasswordBox* box = new PasswordBox(w);
        gLan = oldLan;
        box->setModal(true);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        w->accessLevel = 0;
        QTest::mouseClick(box->passwordEdit, Qt::LeftButton);
        QVERIFY(gpNumPad && gpNumPad->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(gpNumPad->window()));
        const QRect pad(gpNumPad->mapToGlobal(QPoint(0, 0)), gpNumPad->size());
        for (QWidget* b : {static_cast<QWidget*>(box->confirmButton), static_cast<QWidget*>(box->cancelButton)}) {
            const QRect button(b->mapToGlobal(QPoint(0, 0)), b->size());
            QVERIFY2(!pad.intersects(button), qPrintable(QString("pad %1,%2 %3x%4 covers a button at %5,%6")
                                                            .arg(pad.x()).arg(pad.y()).arg(pad.width())
                                                            .arg(pad.height()).arg(button.x()).arg(button.y())));
        }
        QVERIFY(QRect(0, 0, 1920, 1080).contains(pad));
        // The keys serve the field (their order is random for a password).
        for (const QChar d : QString("1234")) {
            for (int k = 0; k < 10; ++k)
                if (gpNumPad->digitKey(k)->text() == QString(d))
                    QTest::mouseClick(gpNumPad->digitKey(k), Qt::LeftButton);
        }
        QCOMPARE(box->passwordEdit->text(), QString("1234"));
        // The login box's own buttons still answer.
        QTest::mouseClick(box->cancelButton, Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QVERIFY(!gpNumPad->isVisible());
        QCOMPARE(w->accessLevel, 0);
        delete box;
    }

    void logout()
    {
        build(1, [](WizardPara& p) { p.logoutTime = 60; });
        w->accessLevel = 2;
        w->logoutTimer->start(1);
        QTRY_COMPARE(w->accessLevel, 0);
        QVERIFY(!w->logoutTimer->isActive());
    }

    // A touch on the lamp strip logs out at once.
    void stripLogsOut()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        w->accessLevel = 2;
        IOStatusWidget* strip = w->ioStatusWidget;
        const int x = IOStatusWidget::textStart(false);
        QVERIFY(count(strip->grab().toImage(), QRect(x, 120, 150, 45), isGreen) > 50);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(1000, 100));
        QCOMPARE(w->accessLevel, 0);
        QVERIFY(count(strip->grab().toImage(), QRect(x, 120, 150, 45), isRed) > 50);
    }

    // ---- lamp strip ----

    void strip_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("eight lamps") << 0;
        QTest::newRow("twelve lamps") << 1;
    }
    void strip()
    {
        QFETCH(int, channels);
        build(1, [&](WizardPara& p) { p.isThimblePulse = channels; });
        IOStatusWidget* strip = w->ioStatusWidget;
        QCOMPARE(strip->geometry(), QRect(0, 1080 - 180, 1920, 180));
        // Inputs 0 and 2, outputs 1 and 6 on.
        setInputsAndOutputs(0b0101, 0b01000010);
        const QImage on = gpPixmapOUT[1]->toImage().scaled(80, 80);
        const QImage off = gpPixmapOUT[0]->toImage().scaled(80, 80);
        const QImage img = strip->grab().toImage();
        auto lampIs = [&](int k, const QImage& lamp) {
            const QPoint centre(IOStatusWidget::lampLeft(k) + 40, 180 - 85 + 40);
            return img.pixel(centre) == lamp.pixel(40, 40);
        };
        QVERIFY(on.pixel(40, 40) != off.pixel(40, 40));
        QVERIFY(lampIs(0, on) && lampIs(2, on));
        QVERIFY(lampIs(1, off) && lampIs(3, off));
        QVERIFY(lampIs(4 + 1, on) && lampIs(4 + 0, off));
        QCOMPARE(lampIs(4 + 6, on), channels == 1);
        // No lamp where a channel lamp would be.
        if (!channels) {
            const QRgb there = img.pixel(IOStatusWidget::lampLeft(10) + 40, 180 - 85 + 40);
            QVERIFY(there != on.pixel(40, 40) && there != off.pixel(40, 40));
        }
    }

    // The strip lies over the camera views and is repainted with each of
    // their frames; it is drawn anew only when what it shows changed (a
    // lamp here; the clock may move on by a second meanwhile).
    void stripDrawnOnChange()
    {
        build(1);
        IOStatusWidget* strip = w->ioStatusWidget;
        setInputsAndOutputs(0, 0);
        strip->grab();
        int drawn = strip->drawings();
        for (int i = 0; i < 20; ++i)
            strip->grab();
        QVERIFY(strip->drawings() - drawn <= 1);
        drawn = strip->drawings();
        setInputsAndOutputs(0, 0b10);
        const QImage img = strip->grab().toImage();
        QVERIFY(strip->drawings() > drawn);
        const QImage on = gpPixmapOUT[1]->toImage().scaled(80, 80);
        QCOMPARE(img.pixel(IOStatusWidget::lampLeft(4 + 1) + 40, 180 - 85 + 40), on.pixel(40, 40));
    }

    // The group caption and the login text move the clock line along.
    void stripTexts()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        QDir().mkpath("paraGroup/mould-7");
        IOStatusWidget* strip = w->ioStatusWidget;
        strip->refreshGroups();
        const QStringList groups = strip->groups();
        QVERIFY(groups.contains("default") && groups.contains("mould-7"));
        gpWPara->paraGroupIndex = groups.indexOf("mould-7");
        const IOStatusWidget::State s = strip->currentState();
        QCOMPARE(s.group, QString("mould-7"));
        gpWPara->paraGroupIndex = groups.indexOf("default");
        QVERIFY(strip->currentState().group == "default");
        gpWPara->paraGroupIndex = 99;
        QVERIFY(strip->currentState().group.isEmpty());
        // The clock line: date, time and the cycle time with one decimal.
        w->cycleTime = 25;
        QImage img(1920, 180, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        IOStatusWidget::State state = strip->currentState();
        IOStatusWidget::paintStrip(p, 180, state);
        p.end();
        QVERIFY(count(img, QRect(767 + 150, 120, 400, 45), isGreen) > 100);
    }

    // Every language's strip texts stay whole and on the screen, in order,
    // with a group name of any length: the clock line is never pushed off.
    void stripTextsFit_data()
    {
        QTest::addColumn<int>("lan");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("passwords");
        const QString longName = "injection-mould-for-the-left-door-panel-of-line-seven";
        for (int lan = 0; lan < 4; ++lan)
            for (int channels = 0; channels < 2; ++channels) {
                const QByteArray row = QByteArray::number(lan) + (channels ? " twelve lamps" : " eight lamps");
                QTest::newRow(row + ", no group") << lan << channels << QString() << true;
                QTest::newRow(row + ", short group") << lan << channels << "mould-7" << true;
                QTest::newRow(row + ", long group") << lan << channels << longName << true;
                QTest::newRow(row + ", long group, no login") << lan << channels << longName << false;
            }
    }
    void stripTextsFit()
    {
        QFETCH(int, lan);
        QFETCH(int, channels);
        QFETCH(QString, group);
        QFETCH(bool, passwords);
        const int oldLan = gLan;
        gLan = lan;
        const QString caption = group.isEmpty() ? QString() : PanelStyle::message(557) + group;
        const QString login = passwords ? PanelStyle::message(156) : QString();
        const QString clock = PanelStyle::message(110).arg("2024-05-02 10.00.00").arg(12.5, 4, 'f', 1);
        const int left = IOStatusWidget::textStart(channels);
        const StripTexts::Layout l = StripTexts::place(PanelStyle::message(557), group, login, clock, left, 1920);
        gLan = oldLan;

        QCOMPARE(l.clock.text, clock);
        QVERIFY(l.clock.pixelSize >= StripTexts::kSmallest);
        QVERIFY2(l.clock.x + l.clock.width <= 1920 - StripTexts::kMargin,
                 qPrintable(QString("clock ends at %1").arg(l.clock.x + l.clock.width)));
        QCOMPARE(l.login.text, login);
        if (passwords) {
            QCOMPARE(l.login.pixelSize, l.clock.pixelSize);
            QVERIFY(l.login.x + l.login.width < l.clock.x);
        }
        const int next = passwords ? l.login.x : l.clock.x;
        if (caption.isEmpty()) {
            QVERIFY(!l.group.shown());
            QCOMPARE(next, left);
        } else {
            // At least the start of the caption, legible, before the rest.
            QVERIFY(l.group.shown());
            QCOMPARE(l.group.x, left);
            QVERIFY(l.group.pixelSize >= StripTexts::kSmallest);
            QVERIFY(l.group.x + l.group.width < next);
            if (group == "mould-7") // a short name stays whole, if need be without its caption
                QVERIFY2(l.group.text == caption || l.group.text == group, qPrintable(l.group.text));
        }
        // Nothing shrinks while the line fits at full size.
        const int fullWidth = (caption.isEmpty() ? 0 : StripTexts::drawnWidth(caption, 45) + 45) +
                              (login.isEmpty() ? 0 : StripTexts::drawnWidth(login, 35) + 20) +
                              StripTexts::drawnWidth(clock, 35);
        if (fullWidth <= 1920 - StripTexts::kMargin - left) {
            QCOMPARE(l.clock.pixelSize, StripTexts::kLineSize);
            if (l.group.shown())
                QCOMPARE(l.group.pixelSize, StripTexts::kGroupSize);
        }
        for (const StripTexts::Piece* piece : {&l.group, &l.login, &l.clock})
            if (piece->shown())
                QCOMPARE(piece->width, StripTexts::drawnWidth(piece->text, piece->pixelSize));

        // Drawn: the clock's green reaches into its last tenth, and nothing
        // red (caption, logged-out text) lies inside the clock's box.
        IOStatusWidget::State state;
        state.channels = channels;
        state.group = group;
        state.passwords = passwords;
        state.now = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        state.cycleTime = 125;
        QImage img(1920, 180, QImage::Format_RGB32);
        img.fill(Qt::black);
        gLan = lan;
        {
            QPainter p(&img);
            IOStatusWidget::paintStrip(p, 180, state);
        }
        gLan = oldLan;
        const QRect clockBox(l.clock.x, 100, l.clock.width, 70);
        const QRect clockEnd(l.clock.x + l.clock.width * 9 / 10, 100, l.clock.width / 10 + 1, 70);
        QVERIFY(count(img, clockEnd, isGreen) > 0);
        QCOMPARE(count(img, clockBox, isRed), 0);
    }

    // ---- button bar ----

    void buttonBar_data()
    {
        QTest::addColumn<int>("statistics");
        QTest::addColumn<int>("snap");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("helpY");
        QTest::addColumn<int>("temperatureY");
        QTest::newRow("statistics on") << 1 << 1 << 1 << 614 << 866;
        QTest::newRow("statistics off") << 0 << 1 << 0 << 530 << 782;
        QTest::newRow("no snapshots") << 0 << 0 << 1 << 530 << 782;
    }
    void buttonBar()
    {
        QFETCH(int, statistics);
        QFETCH(int, snap);
        QFETCH(int, product);
        QFETCH(int, helpY);
        QFETCH(int, temperatureY);
        build(1, [&](WizardPara& p) {
            p.isStatistics = statistics;
            p.isSnapButton = snap;
            p.isProductDetect = product;
            p.isTempButton = 1;
        });
        IndexButton* bar = w->indexButton;
        QCOMPARE(bar->geometry(), QRect(1920 - 250, 0, 240, 1080));
        QVERIFY(!bar->isVisible());
        QCOMPARE(bar->btnStatistics != nullptr, statistics == 1);
        QCOMPARE(bar->btnMultiScreen->geometry(), QRect(0, 110, 240, 83));
        QCOMPARE(bar->btnHelp->y(), helpY);
        QCOMPARE(bar->btnTemperature->y(), temperatureY);
        bar->show();
        QVERIFY(bar->isShow);
        QCOMPARE(bar->btnSnap1->isVisible(), snap == 1);
        QCOMPARE(bar->btnSnap0->isVisible(), snap == 1 && product == 1);
        QVERIFY(bar->btnTemperature->isVisible());
        QCOMPARE(bar->startStopText(), QString("Stop Detection"));
    }

    // A touch on the logo hides the bar; the first button is not the logo.
    void logo()
    {
        build(1);
        IndexButton* bar = w->indexButton;
        bar->show();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 110));
        QVERIFY(bar->isVisible());
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(100, 109));
        QVERIFY(!bar->isVisible());
        QVERIFY(!bar->isShow);
        bar->show();
        bar->hideTimer->start(1);
        QTRY_VERIFY(!bar->isVisible());
    }

    void systemParameters()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        // With the editor open nothing happens, not even the level drop.
        w->accessLevel = 2;
        w->drawROIWidget->show();
        w->SlotSystemPara();
        QCOMPARE(w->accessLevel, 2);
        QVERIFY(!w->wizardParaWidget->isVisible());
        w->drawROIWidget->hide();
        // Entering gives up the administrator level, without a dialog.
        gpWPara->picNumOK = 17;
        w->SlotSystemPara();
        QCOMPARE(w->accessLevel, 1);
        QVERIFY(w->wizardParaWidget->isVisible());
        QCOMPARE(gpWParaBak->picNumOK, 17);
        w->wizardParaWidget->hide();
    }

    void areaSettings()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        w->indexButton->show();
        // Nothing during the NG alarm, nor without a login.
        w->screenState = 2;
        w->accessLevel = 1;
        w->SlotAdjustArea();
        QVERIFY(!w->drawROIWidget->isVisible());
        w->screenState = 0;
        w->accessLevel = 0;
        answerLogin("", true);
        w->SlotAdjustArea();
        QVERIFY(!w->drawROIWidget->isVisible());
        QCOMPARE(w->screenState, 0);
        // Logged in: the editor opens, the bar and the strip give way.
        w->accessLevel = 1;
        w->SlotAdjustArea();
        QCOMPARE(w->screenState, 3);
        QVERIFY(w->drawROIWidget->isVisible());
        QVERIFY(!w->indexButton->isVisible());
        QVERIFY(!w->ioStatusWidget->isVisible());
        w->drawROIWidget->Restart();
        QVERIFY(w->ioStatusWidget->isVisible());
    }

    void returnToAllViews()
    {
        build(1);
        w->zoomFactor = 2.0;
        w->zoomOffset = QPointF(-40, -30);
        const QRect before = w->cammerWidget[0]->geometry();
        w->SlotReturn();
        QCOMPARE(w->showCamera, 0);
        QCOMPARE(w->zoomFactor, 1.0);
        QCOMPARE(w->zoomOffset, QPointF(0, 0));
        QCOMPARE(w->cammerWidget[0]->geometry(), before);
    }

    void statusLed()
    {
        build(1);
        w->runState = 1;
        w->SlotFPS();
        const bool first = LEDState() & (1 << 5);
        w->SlotFPS();
        QCOMPARE(bool(LEDState() & (1 << 5)), !first);
        w->runState = 3;
        w->SlotFPS();
        QVERIFY(LEDState() & (1 << 5));
        w->SlotFPS();
        QVERIFY(LEDState() & (1 << 5));
    }

    // ---- view layout ----

    // The window lays its views out as the tiling says (tested on its own).
    void layout_data()
    {
        QTest::addColumn<int>("cameras");
        for (int n : {1, 2, 4, 6})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void layout()
    {
        QFETCH(int, cameras);
        build(cameras);
        for (int i = 0; i < cameras; ++i) {
            const QRect tile = ViewLayout::tileRect(i, cameras, 1920, 1080);
            QCOMPARE(w->cammerWidget[i]->geometry(), tile);
            QVERIFY(w->cammerWidget[i]->isVisible());
            QVERIFY(qAbs(w->cammerWidget[i]->winSW - tile.width() / 1920.0f) < 1e-6f);
            QVERIFY(qAbs(w->cammerWidget[i]->showSH - tile.height() / float(kH)) < 1e-6f);
        }
        QCOMPARE(w->showCamera, cameras == 1 ? 0 : cameras);
        QCOMPARE(w->btnEnlarge->isVisible(), cameras == 1);
        QVERIFY(!w->btnReduce->isVisible());
        if (cameras > 1) {
            // One view full screen, the others hidden; then all again.
            w->showCamera = 1;
            w->ChangeCammer();
            QCOMPARE(w->cammerWidget[1]->geometry(), QRect(0, 0, 1920, 1080));
            QVERIFY(!w->cammerWidget[0]->isVisible());
            QVERIFY(w->btnEnlarge->isVisible());
            w->SlotReturn();
            QCOMPARE(w->cammerWidget[1]->geometry(), ViewLayout::tileRect(1, cameras, 1920, 1080));
        }
    }

    void zoomTool()
    {
        build(1);
        QCOMPARE(w->zoomToolState, 1);
        w->MEnlargeScale();
        QCOMPARE(w->zoomToolState, 2);
        QVERIFY(w->btnMoveR->isVisible());
        QCOMPARE(w->zoomFactor, 1.0);
        for (int i = 0; i < 5; ++i)
            w->MEnlargeScale();
        QVERIFY(qAbs(w->zoomFactor - 2.48832) < 1e-9);
        const QPointF before = w->zoomOffset;
        w->SlotMoveL();
        QVERIFY(qAbs(w->zoomOffset.x() - (before.x() - 2.48832)) < 1e-9);
        QVERIFY(w->scaleTimer->isActive());
        w->MTimerScale();
        QCOMPARE(w->zoomToolState, 1);
        QVERIFY(!w->btnMoveR->isVisible());
        QVERIFY(w->btnEnlarge->isVisible());
        w->MRecovery();
        QCOMPARE(w->zoomFactor, 1.0);
        w->SlotMoveT();
        QCOMPARE(w->zoomOffset, QPointF(0, 0));
    }

    // A touch on a tile enlarges that camera and wakes the button bar; on
    // the enlarged view it sets the point a zoom keeps, and a drag pans.
    void touches()
    {
        build(2);
        QVERIFY(!w->indexButton->isVisible());
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(w->showCamera, 1);
        QCOMPARE(w->cammerWidget[1]->geometry(), QRect(0, 0, 1920, 1080));
        QVERIFY(w->indexButton->isVisible());
        QCOMPARE(w->indexButton->hideTimer->interval(), IndexButton::kAutoHideMs);
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(100, 100));

        const QPoint centre(600, 400);
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, centre);
        QCOMPARE(w->zoomCentre, centre);
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, centre);
        w->MEnlargeScale();  // opens the tool
        for (int i = 0; i < 4; ++i)
            w->MEnlargeScale();
        const QPointF scene = (QPointF(centre) - w->zoomOffset) / w->zoomFactor;
        QVERIFY(qAbs(scene.x() - centre.x()) < 1e-3 && qAbs(scene.y() - centre.y()) < 1e-3);

        const QPointF before = w->zoomOffset;
        QTest::mousePress(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(500, 500));
        QMouseEvent drag(QEvent::MouseMove, QPointF(530, 480), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->cammerWidget[1], &drag);
        QCOMPARE(w->zoomOffset, before + QPointF(30, -20));
        QTest::mouseRelease(w->cammerWidget[1], Qt::LeftButton, {}, QPoint(530, 480));
    }

    // ---- camera view painting ----

    // Regions show only when the live view asks for them.
    void liveRegions_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("realTime");
        QTest::addColumn<int>("outline");  // 0 none, 1 dark blue, 2 green
        QTest::newRow("live, no real-time regions") << 0 << 0 << 0;
        QTest::newRow("live, real-time regions") << 0 << 1 << 1;
        QTest::newRow("verdict shown") << 1 << 0 << 2;
    }
    void liveRegions()
    {
        QFETCH(int, screen);
        QFETCH(int, realTime);
        QFETCH(int, outline);
        build(1, [&](WizardPara& p) { p.isRealTimeROI = realTime; });
        addRegion(0, w->curStage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        w->screenState = screen;
        const QImage img = w->cammerWidget[0]->grab().toImage();
        const QRect edge(398, 400, 5, 100);  // the left edge, full-screen = view pixels
        QCOMPARE(count(img, edge, isDarkBlue) > 20, outline == 1);
        QCOMPARE(count(img, edge, isGreen) > 20, outline == 2);
        // The verdict only with the verdict shown.
        QCOMPARE(count(img, QRect(5, 45, 80, 45), isGreen) > 30, screen == 1);
    }

    // In the NG alarm the defect pixels blink; boxes and outlines stay red.
    void alarmBlink()
    {
        build(1);
        const int stage = w->curStage;
        addRegion(0, stage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), false, 340);
        // Image pixels (150..169, 150..169): view (450..509, 337..382) at 3 x 2.25.
        markDefect(0, stage, 0, QRect(QPoint(150, 150), QPoint(169, 169)));
        w->screenState = 2;
        gSource = 1;
        CammerWidget* v = w->cammerWidget[0];
        v->blinkPhase = 1;
        QImage img = v->grab().toImage();
        QVERIFY(count(img, QRect(460, 345, 40, 30), isRed) > 1000);
        v->blinkPhase = 0;
        img = v->grab().toImage();
        QCOMPARE(count(img, QRect(465, 350, 30, 20), isRed), 0);
        QVERIFY(isRed(img.pixel(450, 360)));                 // defect box, left edge
        QVERIFY(count(img, QRect(398, 400, 5, 100), isRed) > 100);  // region outline
        QVERIFY(count(img, QRect(5, 45, 80, 45), isRed) > 30);       // "NG"
    }

    // The editor's other sources: record pictures, recent NG frames and the
    // template with its legend.
    void editorSources()
    {
        build(1);
        CammerWidget* v = w->cammerWidget[0];
        const int h = v->height();

        gSource = 3;
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        gRecordPictures = RecordPictures{0, 4, 1, "2024-03-05_07.30.00", picture};
        QImage img = v->grab().toImage();
        QVERIFY(count(img, QRect(900, 500, 100, 100), isRed) > 9000);  // the picture, full view
        QVERIFY(count(img, QRect(5, 5, 600, 45), isGreen) > 200);        // its caption

        gSource = 2;
        img = v->grab().toImage();
        QVERIFY(count(img, QRect(600, 5, 500, 45), isGreen) > 100);     // "Lately ..."
        QCOMPARE(count(img, QRect(900, 500, 100, 100), isRed), 0);

        gSource = 0;
        addRegion(0, w->editDetect, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        v->editStore->roiNum[w->editDetect] = v->savedStore->roiNum[w->editDetect];
        std::memcpy(&v->editStore->roiRect[w->editDetect][0], &v->savedStore->roiRect[w->editDetect][0],
                    sizeof(ClustomRect));
        img = v->grab().toImage();
        auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 40 && qGreen(c) < 40; };
        QVERIFY(count(img, QRect(162, h - 78, 20, 20), isBlue) > 300);   // filter size swatch
        QVERIFY(count(img, QRect(850, 5, 400, 45), isGreen) > 100);      // "Templates 1 / ..."
        gSource = -1;
        gRecordPictures = RecordPictures{};
    }

    void viewOutOfRangeStaysBlank()
    {
        build(2);
        w->screenState = 1;
        addRegion(1, w->curStage, 0, QRect(QPoint(400, 300), QPoint(799, 599)), true, 12);
        numCamera = 1;
        const QImage img = w->cammerWidget[1]->grab().toImage();
        numCamera = 2;
        QCOMPARE(count(img, img.rect(), isGreen), 0);
    }

    // ---- screenshots ----

    void screenshotTwoCamerasLive()
    {
        build(2, [](WizardPara& p) { p.isRealTimeROI = 1; p.isPswUsed = 1; });
        for (int i = 0; i < 2; ++i) {
            addRegion(i, w->curStage, 0, QRect(QPoint(300, 260), QPoint(880, 640)), true, 8);
            addRegion(i, w->curStage, 1, QRect(QPoint(1040, 420), QPoint(1560, 820)), true, 3);
        }
        w->stagePhase = 3;
        setInputsAndOutputs(0b0001, 0b00000011);
        w->cycleTime = 187;
        w->indexButton->show();
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(shotPath("two-cameras-live.png")));
        qInfo().noquote() << "screenshot:" << shotPath("two-cameras-live.png");
        // Both titles are there, one per tile.
        QVERIFY(count(shot, QRect(5, 5, 300, 40), isGreen) > 100);
        QVERIFY(count(shot, QRect(965, 5, 300, 40), isGreen) > 100);
    }

    void screenshotNGFullScreen()
    {
        build(2, [](WizardPara& p) { p.isProductDetect = 0; });
        // Camera 2 sees a part left in a cavity: its pixels are where the
        // frame differs from the empty mould.
        const std::vector<unsigned char> empty = mouldFrame(false);
        const std::vector<unsigned char> part = mouldFrame(true);
        FakeCamera::state(1).frame.assign(part.begin(), part.end());
        CammerWidget* v = w->cammerWidget[1];
        v->UpdateImage();
        const int stage = 1;
        w->curStage = stage;
        std::memcpy(v->inspectImage.data(), v->shownFrame(), size_t(v->frameBytes));
        QRect partBox;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + size_t(x);
                if (std::abs(int(part[i]) - int(empty[i])) > 40) {
                    v->blobImage[i] = 255;
                    partBox |= QRect(x, y, 1, 1);
                }
            }
        QVERIFY(partBox.width() > 10 && partBox.height() > 10);
        const QRect around = partBox.adjusted(-30, -30, 30, 30);
        const QRect display(QPoint(int(around.left() * 3), int(around.top() * 2.25)),
                            QPoint(int(around.right() * 3), int(around.bottom() * 2.25)));
        addRegion(0, stage, 0, QRect(QPoint(300, 260), QPoint(880, 640)), true, 8);
        addRegion(1, stage, 0, QRect(QPoint(120, 560), QPoint(560, 1000)), true, 8);
        addRegion(1, stage, 1, display, false, partBox.width() * partBox.height());
        auto& boxes = v->defectBoxes[stage][1];
        boxes[0][0] = 1;
        boxes[1][0] = partBox.left();
        boxes[1][1] = partBox.top();
        boxes[1][2] = partBox.right() + 1;
        boxes[1][3] = partBox.bottom() + 1;
        for (int i = 0; i < 2; ++i)
            w->resultState[i][stage] = 1;
        gPicNumNG = 5;
        w->CheckNG();
        QCOMPARE(w->screenState, 2);
        QCOMPARE(gSource, 1);
        QVERIFY(!w->ioStatusWidget->isVisible());
        // The operator picks the camera that saw the part.
        w->showCamera = 1;
        w->ChangeCammer();
        v->blinkPhase = 1;
        const QImage shot = w->grab().toImage();
        QVERIFY(shot.save(shotPath("ng-full-screen.png")));
        qInfo().noquote() << "screenshot:" << shotPath("ng-full-screen.png");
        QVERIFY(count(shot, QRect(5, 45, 100, 45), isRed) > 30);  // "NG"
        const QRect partOnScreen(int(partBox.left() * 3), int(partBox.top() * 2.25), int(partBox.width() * 3),
                                 int(partBox.height() * 2.25));
        QVERIFY(count(shot, partOnScreen, isRed) > partOnScreen.width() * partOnScreen.height() / 4);
        // The NG result image waits for the alarm to be dealt with.
        QCOMPARE(w->resultState[1][stage], 3);
    }

    void screenshotLampStrip()
    {
        build(1, [](WizardPara& p) { p.isThimblePulse = 1; p.isPswUsed = 1; });
        setInputsAndOutputs(0b1011, 0b10100101);
        w->accessLevel = 1;
        w->cycleTime = 253;
        // The strip as it stands over the camera picture.
        const QImage shot = w->grab(w->ioStatusWidget->geometry()).toImage();
        QVERIFY(shot.save(shotPath("io-lamp-strip.png")));
        qInfo().noquote() << "screenshot:" << shotPath("io-lamp-strip.png");
        QVERIFY(count(shot, QRect(IOStatusWidget::textStart(true), 120, 150, 45), isGreen) > 50);
    }
};

QTEST_MAIN(TstMainWindowParts)
#include "tst_mainwindowparts.moc"
