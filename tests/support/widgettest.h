#pragma once
// Fixture pieces shared by the toolkit's tests: a stand-in main window, the
// messages the tests read, touches, and a helper that answers modal boxes.
#include "colorbutton.h"
#include "edit.h"
#include "keypadtarget.h"
#include "main.h"
#include "mojuwizardbase.h"
#include "numberinput.h"
#include "numcharinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

// What the toolkit uses of the main window, with its timers and a record of
// database closes.
class FakeMainWindow : public MoJuWizardBase {
public:
    FakeMainWindow()
    {
        lcdTimer = new QTimer(this);
        logoutTimer = new QTimer(this);
    }
    void FLushAll() override { ++flushes; }
    QString cameraTypeId(int view) const override { return view == 0 ? firstCameraType : QString(); }

    int flushes = 0;
    QString firstCameraType;
};

namespace WidgetTest {

inline void setMessage(int n, const QString& zhCN, const QString& en, const QString& zhTW, const QString& ja)
{
    gaLanStr[n * 4 + 0] = zhCN;
    gaLanStr[n * 4 + 1] = en;
    gaLanStr[n * 4 + 2] = zhTW;
    gaLanStr[n * 4 + 3] = ja;
}

// The captions the toolkit's tests look for, distinct in every language.
inline void setToolkitMessages()
{
    setMessage(121, "确认", "Confirm", "確認", "確認する");
    setMessage(122, "是", "YES", "是的", "はい");
    setMessage(123, "否", "NO", "否的", "いいえ");
    setMessage(124, "取消", "Cancel", "取消的", "キャンセル");
    setMessage(125, "密码:", "Password:", "密碼:", "パスワード:");
    setMessage(157, "退格", "BS", "退格的", "BS");
    setMessage(158, "小写", "Lower", "小寫", "小文字");
    setMessage(159, "大写", "Upper", "大寫", "大文字");
    setMessage(370, "松手进入校准", "Release hand into TS calibration", "鬆手進入校準", "手を離すと校正");
    setMessage(441, "符号", "symbol", "符號", "記号");
    setMessage(442, "字母", "letter", "字母的", "文字");
}

// A touch: press and release at pos (the widget's centre by default).
inline void touch(QWidget* w, QPoint pos = QPoint())
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, pos);
}

inline void press(QWidget* w, QPoint pos)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, pos);
}

inline void release(QWidget* w, QPoint pos)
{
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, pos);
}

inline void move(QWidget* w, QPoint pos)
{
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Types a digit on the shared keypad.
inline void keypadDigit(int digit)
{
    QVERIFY(gpNumPad);
    for (int k = 0; k < 10; ++k) {
        if (gpNumPad->digitKey(k)->text() == QString::number(digit)) {
            touch(gpNumPad->digitKey(k));
            return;
        }
    }
    QFAIL("no keypad key shows that digit");
}

// Answers the next modal box: once one is up, `pick` names the button to
// touch (a press alone when pressOnly). Gives up after 10 s.
inline void answerModal(std::function<QAbstractButton*(QWidget*)> pick, bool pressOnly = false)
{
    auto* timer = new QTimer;
    auto* tries = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, pick, pressOnly] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (++*tries > 1000) {
                // Nothing modal came up: end every open dialog so that the
                // test fails on its result instead of hanging.
                qWarning("answerModal: no modal box within 10 s");
                timer->stop();
                timer->deleteLater();
                delete tries;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                        d->done(-2);
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete tries;
        QAbstractButton* b = pick(modal);
        if (!b) {
            qWarning("answerModal: no button to answer with; closing the box");
            modal->close();
        } else if (pressOnly) {
            QTest::mousePress(b, Qt::LeftButton);
        } else {
            QTest::mouseClick(b, Qt::LeftButton);
        }
    });
    timer->start();
}

inline QStringList commandLog()
{
    QFile f("commands.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A full-screen container shown and active, so that fields can take the focus.
inline QWidget* screen(QWidget* owner = nullptr)
{
    auto* w = new QWidget(owner);
    w->setGeometry(0, 0, 1920, 1080);
    return w;
}

inline bool showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The stand-in main window and a full-screen, active container for the
// widgets under test, with the toolkit's messages in English.
class ScreenFixture {
protected:
    FakeMainWindow* win = nullptr;
    QWidget* root = nullptr;

    void setUpScreen()
    {
        setToolkitMessages();
        gLan = 1;
        gShowW = 1920;
        gShowH = 1080;
        win = new FakeMainWindow;
        gpWin = win;
        root = screen();
        QFile::remove("commands.log");
    }
    void tearDownScreen()
    {
        delete root;
        root = nullptr;
        gpWin = nullptr;
        delete win;
        win = nullptr;
        gpPasswordBox = nullptr;
    }
};

} // namespace WidgetTest
