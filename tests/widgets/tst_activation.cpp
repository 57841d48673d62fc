// Under a display without a window manager, as on the panel: every window
// and dialog is active once shown, so the first touch on a field opens its
// pad; a dialog that closes gives the activation back to its window; and
// every box stands above the full-screen screens, however the two were
// shown or raised.
#include "xdisplay.h"
#include "choosebox.h"
#include "mapplication.h"
#include "splashframeinit.h"
#include "touchguard.h"
#include "warnbox.h"
#include "widgettest.h"

#include <QDialog>

#include <memory>

using namespace WidgetTest;

class TstActivation : public QObject, ScreenFixture {
    Q_OBJECT

    // One touch on the field: it becomes the keypad target and its pad opens.
    // Touched once the half second after a box came up unasked, in which
    // the panel takes no touch, is over.
    static void firstTouchOpensPad(Edit* field)
    {
        QTRY_VERIFY_WITH_TIMEOUT(TouchGuard::quiet(), 5000);
        touch(field);
        QCOMPARE(KeypadTarget::get(), field);
        QVERIFY(gpNumPad && gpNumPad->isVisible());
        touch(gpNumPad->confirmKey());
    }

private slots:
    void init()
    {
        setUpScreen();
    }
    void cleanup()
    {
        tearDownScreen();
    }

    void windowsActivateThemselves_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("dialog") << false;
        QTest::newRow("modal dialog") << true;
    }
    void windowsActivateThemselves()
    {
        QFETCH(bool, modal);
        Edit* mainField = new Edit(1, root, 1);
        mainField->setGeometry(100, 100, 200, 50);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QTRY_VERIFY_WITH_TIMEOUT(root->isActiveWindow(), 5000);
        firstTouchOpensPad(mainField);

        QDialog dialog(root);
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        dialog.setGeometry(600, 300, 600, 400);
        Edit* dialogField = new Edit(1, &dialog, 1);
        dialogField->setGeometry(50, 50, 200, 50);
        dialog.setModal(modal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), 5000);
        firstTouchOpensPad(dialogField);

        dialog.hide();
        QTRY_VERIFY_WITH_TIMEOUT(root->isActiveWindow(), 5000);
        firstTouchOpensPad(mainField);
    }

    void boxesStayAbove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("order");
        for (const char* kind : {"notice", "question", "splash", "pad"})
            for (const char* order : {"box first", "screen first", "screen raised"})
                QTest::newRow(qPrintable(QString("%1, %2").arg(kind, order))) << kind << order;
    }
    void boxesStayAbove()
    {
        QFETCH(QString, kind);
        QFETCH(QString, order);
        XDisplay x;
        QVERIFY(x.attach());
        std::unique_ptr<QWidget> box;
        if (kind == "notice") {
            box.reset(new WarnBox(nullptr));
        } else if (kind == "question") {
            // As exec() shows it.
            box.reset(new ChooseBox(nullptr, 750, 370));
            box->setWindowModality(Qt::ApplicationModal);
        } else if (kind == "splash") {
            box.reset(new SplashFrameInit);
        } else {
            box.reset(new NumberInput(nullptr));
            box->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            box->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        // The shared boxes exist before the main window: so does the native
        // window of this one, which would stack it beneath the screen.
        QVERIFY(box->winId());
        if (order == "box first") {
            box->show();
            QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(box->winId()) >= 0, 5000);
            root->show();
        } else {
            root->show();
            QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(root->winId()) >= 0, 5000);
            box->show();
            if (order == "screen raised") {
                QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(box->winId()) > x.indexOf(root->winId()), 5000);
                root->raise();
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(x.indexOf(root->winId()) >= 0 && x.indexOf(box->winId()) > x.indexOf(root->winId()), 5000);
    }

    // A pad shown as a window of its own takes no activation from its dialog.
    void padWindowLeavesTheDialogActive()
    {
        root->show();
        QDialog dialog(root);
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        dialog.setGeometry(600, 300, 600, 300);
        Edit* field = new Edit(1, &dialog, 1);
        field->setGeometry(50, 50, 200, 50);
        QPushButton* ok = new QPushButton("OK", &dialog);
        ok->setGeometry(50, 120, 500, 150);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(TouchGuard::quiet(), 5000);
        touch(field);
        QVERIFY(gpNumPad->isVisible());
        QVERIFY(gpNumPad->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(gpNumPad));
        keypadDigit(7);
        QVERIFY(dialog.isActiveWindow());
        QCOMPARE(field->text(), QString("7"));
    }
};

int main(int argc, char** argv)
{
    MApplication app(argc, argv);
    TstActivation tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_activation.moc"
