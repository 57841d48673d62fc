/*
 * Runs Qt Test cases for the stylesheet helpers of C_Type_COM and CComp_DialogFrame, the frameless
 * dialog frame, the threaded wait dialog and the text viewer. Each slot runs between init, which
 * builds the fixture's root screen and requires it to become the active window, and cleanup, which
 * tears it down, so every case starts on a fresh screen. Style cases give the widget a sentinel
 * sheet, call one helper and compare the whole resulting sheet string, so any change of spacing or
 * rule order in a helper fails them. Modal cases register through answerModal which button should
 * answer the dialog before calling exec, because exec blocks until the dialog closes.
 */
#include "c_type_com.h"
#include "ccomp_dialogframe.h"
#include "ccomp_diawait.h"
#include "textshowwidget.h"
#include "widgettest.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <atomic>

using namespace WidgetTest;

// Dialog frame, wait dialog, text viewer and the style helpers.
class TstDialogs : public QObject, ScreenFixture {
    Q_OBJECT

private slots:
    // QVERIFY inside init fails the coming test function, so no case runs against a root screen
    // that could not be shown and activated.
    void init()
    {
        setUpScreen();
        QVERIFY(showActive(root));
    }
    void cleanup() { tearDownScreen(); }

    // Each row pairs a C_Color value, passed as an int, with the exact sheet expected. The last
    // row expects the sentinel to survive, which shows that value 4 is left unstyled.
    void buttonStyles_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("0") << 0
                           << "QPushButton{border-style:none;padding:3px;border-radius:5px;color:#FFFFFF;background:#323232;}"
                              "QPushButton:hover{color:#FFFFFF;background:#323232;}"
                              "QPushButton:pressed{color:#FFFFFF;background:#C8934A;}";
        QTest::newRow("1") << 1
                           << "QPushButton{border-style:none;padding:3px;border-radius:5px;color:#E6F8F5;background:#1ABC9C;}"
                              "QPushButton:hover{color:#FFFFFF;background:#2EE1C1;}"
                              "QPushButton:pressed{color:#A7EEE6;background:#16A086;}";
        QTest::newRow("2") << 2
                           << "QPushButton{border-style:none;padding:3px;border-radius:5px;color:#FFFFFF;background:#3498DB;}"
                              "QPushButton:hover{color:#E5FEFF;background:#5DACE4;}"
                              "QPushButton:pressed{color:#A0DAFB;background:#2483C7;}";
        QTest::newRow("3") << 3
                           << "QPushButton{border-style:none;padding:3px;border-radius:5px;color:#FFFFFF;background:#E74C3C;}"
                              "QPushButton:hover{color:#FFF5E7;background:#EC7064;}"
                              "QPushButton:pressed{color:#F5A996;background:#DC2D1A;}";
        QTest::newRow("4 changes nothing") << 4 << "keep";
    }
    void buttonStyles()
    {
        QFETCH(int, colour);
        QFETCH(QString, sheet);
        QPushButton b;
        // The sentinel "keep" makes "left unchanged" distinguishable from "overwritten with an
        // empty sheet".
        b.setStyleSheet("keep");
        C_Type_COM().setBtnQss(&b, C_Type_COM::C_Color(colour));
        QCOMPARE(b.styleSheet(), sheet);
        // The focus policy is only checked for the styled colours; for value 4 the helper is
        // expected to leave the button alone entirely.
        if (colour < 4)
            QCOMPARE(b.focusPolicy(), Qt::NoFocus);
    }

    void lineEditStyles_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("sheet");
        // All four styled rows share this base; only the colour of the focus border differs.
        const QString base = "QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid #DCE4EC;}";
        QTest::newRow("0") << 0 << base + "QLineEdit:focus{border:2px solid #34495E;}";
        QTest::newRow("1") << 1 << base + "QLineEdit:focus{border:2px solid #1ABC9C;}";
        QTest::newRow("2") << 2 << base + "QLineEdit:focus{border:2px solid #3498DB;}";
        QTest::newRow("3") << 3 << base + "QLineEdit:focus{border:2px solid #E74C3C;}";
        QTest::newRow("4 changes nothing") << 4 << "keep";
    }
    void lineEditStyles()
    {
        QFETCH(int, colour);
        QFETCH(QString, sheet);
        QLineEdit e;
        e.setStyleSheet("keep");
        C_Type_COM().setTxtQss(&e, C_Type_COM::C_Color(colour));
        QCOMPARE(e.styleSheet(), sheet);
    }

    void sliderStyles_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("accent");
        QTest::newRow("0") << 0 << "#191532";
        QTest::newRow("1") << 1 << "#1ABC9C";
        QTest::newRow("2") << 2 << "#3498DB";
        QTest::newRow("3") << 3 << "#E74C3C";
        // An empty accent marks the row where the slider must keep its sentinel sheet.
        QTest::newRow("4 changes nothing") << 4 << "";
    }
    void sliderStyles()
    {
        QFETCH(int, colour);
        QFETCH(QString, accent);
        QSlider s;
        s.setStyleSheet("keep");
        C_Type_COM().setSliderQss(&s, C_Type_COM::C_Color(colour));
        if (accent.isEmpty()) {
            QCOMPARE(s.styleSheet(), QString("keep"));
            return;
        }
        // The accent is spliced into two places, the sub-page background and the outer stop of the
        // handle's radial gradient; the rest is fixed text, including a second sub-page rule that
        // must follow the first in this order.
        const QString sheet =
            "QSlider::groove:horizontal,QSlider::add-page:horizontal{height:14px;border-radius:4px;background:#FFFBF0;}"
            "QSlider::sub-page:horizontal{height:14px;border-radius:4px;background:" +
            accent +
            ";}"
            "QSlider::handle:horizontal{width:16px;margin-top:-3px;margin-bottom:-3px;border-radius:6px;"
            "background:qradialgradient(spread:pad,cx:0.5,cy:0.5,radius:0.5,fx:0.5,fy:0.5,stop:0.6 #FFFFFF,stop:0.8 " +
            accent +
            ");}"
            "QSlider {background:rgb(170,170,170);margin:5px;padding:2px;height:10px;border-radius:4px}"
            "QSlider::sub-page:horizontal{background:qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:1 "
            "rgba(50,50,50, 255), stop:0 blue)}";
        QCOMPARE(s.styleSheet(), sheet);
    }

    // The overload taking two explicit colours writes a sheet with the first colour as background
    // and border and the second as chunk colour. The C_Color overload is expected to change
    // nothing for any value from 0 to 5.
    void progressBarStyles()
    {
        QProgressBar bar;
        C_Type_COM com;
        com.setBarQss(&bar, "#EEEEEE", "#3498DB");
        QCOMPARE(bar.styleSheet(),
                 QString("QProgressBar{font:9pt;height:8px;background:#EEEEEE;border-radius:8px;text-align:center;"
                         "border:1px solid #EEEEEE;}QProgressBar:chunk{border-radius:8px;background-color:#3498DB;}"));
        for (int c = 0; c < 6; ++c) {
            bar.setStyleSheet("keep");
            com.setBarQss(&bar, C_Type_COM::C_Color(c));
            QCOMPARE(bar.styleSheet(), QString("keep"));
        }
    }

    // getSlider is static and only returns the sheet text, so no widget is needed to check it.
    void scrollAreaStyle()
    {
        QCOMPARE(C_Type_COM::getSlider(),
                 QString("QWidget{background-color:rgb(110,110,110);border:0px;}"
                         "QScrollBar:vertical{background:#FFFFFF;padding-top:0px;padding-bottom:0px;padding-left:0px;"
                         "padding-right:0px;border-radius:7px;}"
                         "QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;min-height:80px}"
                         "QScrollBar::handle:vertical:hover{background:#949494;}"
                         "QScrollBar::add-line:vertical {height:0px;subcontrol-position:bottom;subcontrol-origin:margin;}"
                         "QScrollBar::sub-line:vertical {height:0px;subcontrol-position:top;subcontrol-origin:margin;}"
                         "QScrollBar::sub-line:vertical:pressed {background-color:#FFC107;}"));
    }

    // Each CComp_DialogFrame helper writes its fixed rules and appends its last argument verbatim
    // at the end; an empty last argument adds nothing, as the line edit case shows.
    void frameStyles()
    {
        QPushButton b;
        CComp_DialogFrame::setStylePushButton(&b, "#00BCD4", 28, "QPushButton{margin:1px;}");
        QCOMPARE(b.styleSheet(), QString("QPushButton{outline:0px;border:none;font-size:28px;color:white;"
                                         "background-color:#00BCD4;}QPushButton:pressed{color:#ffffff;"
                                         "background:#f1c232;}QPushButton{margin:1px;}"));
        QLineEdit e;
        CComp_DialogFrame::setStyleLineEdit(&e, "");
        QCOMPARE(e.styleSheet(), QString("QLineEdit{color:white;font-size:20px;border: 1px solid #959595;height:32px;}"
                                         "QLineEdit:!focus{border: 1px solid #959595;background:transparent;color:white;}"
                                         "QLineEdit:focus{background:white;color:black;}"));
        QComboBox c;
        auto* delegate = new QStyledItemDelegate(&c);
        CComp_DialogFrame::setStyleCombobox(&c, delegate, "X");
        // Besides styling, setStyleCombobox must install the given delegate on the combo box.
        QCOMPARE(c.itemDelegate(), delegate);
        QCOMPARE(c.styleSheet(),
                 QString("QComboBox {color:white;font-size:22px;height:40px;border:1px solid #BDBDBD;"
                         "background-color:#607D8B;combobox-popup:0;}"
                         "QComboBox::drop-down{width:40px;height:40px;border-style:none;}"
                         "QComboBox::down-arrow{width:30px;height:30px;image:url(:/img/Resources/RightTriangle.png);}"
                         "QComboBox::down-arrow:open{image: url(:/img/Resources/DownTriangle.png);}"
                         "QComboBox QAbstractItemView::item {outline:0px;color:black;min-height:45px;height:40px;"
                         "background-color:white;}"
                         "QComboBox QAbstractItemView::item:focus {color:white;min-height:50px;height:40px;"
                         "background-color:#607D8B;}X"));
        QWidget w;
        // The default sheet is long, so only its start, two inner fragments and its end are
        // pinned.
        CComp_DialogFrame::setDefaultWgt(&w, "");
        const QString sheet = w.styleSheet();
        QVERIFY(sheet.startsWith("QDialog{background-color:rgb(110,110,110);outline:0px;border:none;}"
                                 "QTabWidget::pane{border: 1px solid #BDBDBD;background-color:#616161;}"));
        QVERIFY(sheet.contains("QTabBar::tab:!selected{height:40px;width:110px;font-size:22px;top:10px;"
                               "background-color: rgb(110, 110, 110);}"));
        QVERIFY(sheet.contains("QCheckBox::indicator::checked {image: url(./images/CheckBox2.png);}"));
        QVERIFY(sheet.endsWith("QLineEdit{color:white;font-size:20px;padding:0px 5px 0px 5px;border: 1px solid "
                               "#959595;height:32px;}QLineEdit:!focus{border: 1px solid #959595;"
                               "background:transparent;color:white;}QLineEdit:focus{background:white;color:black;}"));
    }

    void frameClosesOnPress()
    {
        // The frame logs its title when it is built, so the expected message must be registered
        // before the constructor runs or it would show up as unexpected output.
        QTest::ignoreMessage(QtInfoMsg, "open dialog: \"Network\"");
        CComp_DialogFrame frame("Network", root);
        QCOMPARE(frame.okButton()->text(), QString::fromUtf8("确定"));
        QCOMPARE(frame.okButton()->size(), QSize(100, 50));
        QCOMPARE(frame.minimumSize(), QSize(1000, 800));
        QVERIFY(frame.windowFlags() & Qt::FramelessWindowHint);
        auto* extra = new QLabel("eth0");
        frame.addTitleWgt(extra);
        frame.show();
        // QTRY_VERIFY lets the event loop run until the layout has placed the added label after
        // show; the title widget must end up between the title label and the OK button.
        QTRY_VERIFY(extra->x() > frame.titleLabel()->x());
        QVERIFY(extra->x() < frame.okButton()->x());
        // The frame is hidden again so that exec shows it as a modal; answerModal then presses its
        // OK button and exec returns 1, the accepted result.
        frame.hide();
        answerModal([](QWidget* m) { return static_cast<CComp_DialogFrame*>(m)->okButton(); }, true);
        QCOMPARE(frame.exec(), 1);
    }

    void frameDoesNotMove()
    {
        CComp_DialogFrame frame("Network", root);
        frame.move(100, 100);
        frame.show();
        const QPoint at = frame.pos();
        // The press lands near the top of the frame and the drag moves it by 200 in both
        // directions with the left button held; the frame's position must not change.
        press(&frame, QPoint(500, 30));
        // The move event is built by hand so that its buttons mask carries LeftButton, making it
        // read as a drag with the button down.
        QMouseEvent drag(QEvent::MouseMove, QPointF(700, 230), frame.mapToGlobal(QPoint(700, 230)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drag);
        release(&frame, QPoint(700, 230));
        QCOMPARE(frame.pos(), at);
    }

    void waitDialogRunsJobAndClosesOnGuiThread()
    {
        // ran is atomic because the job writes it on its own thread while the test thread reads
        // it; the two thread pointers are only read after exec has returned.
        std::atomic<bool> ran{false};
        QThread* jobThread = nullptr;
        QThread* acceptThread = nullptr;
        QElapsedTimer clock;
        clock.start();
        CComp_DiaWait wait([&] {
            jobThread = QThread::currentThread();
            ran = true;
        });
        // Connected without a context object, the lambda runs directly in whichever thread emits
        // accepted, so acceptThread records where the dialog was accepted.
        connect(&wait, &QDialog::accepted, [&] { acceptThread = QThread::currentThread(); });
        QCOMPARE(wait.exec(), 1);
        // Even a job that finishes at once must keep the dialog open for at least 100 ms.
        QVERIFY(clock.elapsed() >= 100); // the busy picture shows for at least the pause
        QVERIFY(ran);
        QVERIFY(jobThread != QThread::currentThread());
        QCOMPARE(acceptThread, QThread::currentThread());
    }

    // The dialog is rejected while its job still sleeps, then leaves scope; done must already be
    // true afterwards, so destroying the dialog has to block until the job returns.
    void waitDialogDestructionWaitsForJob()
    {
        std::atomic<bool> done{false};
        {
            CComp_DiaWait wait([&] {
                QThread::msleep(500);
                done = true;
            });
            wait.reject(); // closed by other means while the job runs
        }
        QVERIFY(done);
    }

    void waitDialogExecAfterJobFinished()
    {
        CComp_DiaWait wait([] {});
        // QTRY_VERIFY spins the event loop until the job reports completion, so exec starts only
        // after the finish has already happened.
        QTRY_VERIFY(wait.jobFinished());
        QCOMPARE(wait.exec(), 1); // returns instead of waiting for a second finish
    }

    // The viewer must be 560 by 300 with its close button in the top right 60 by 60 square. One
    // touch on that button must emit sigHideWidget exactly once while the viewer is still visible,
    // and hide it afterwards.
    void viewerAnnouncesBeforeHiding()
    {
        TextShowWidget viewer(root);
        viewer.show();
        QCOMPARE(viewer.size(), QSize(560, 300));
        QCOMPARE(viewer.closeButton()->geometry(), QRect(500, 0, 60, 60));
        bool visibleWhenAnnounced = false;
        // The connection is made before the spy so the lambda samples visibility at the moment of
        // emission, not after the close has completed.
        connect(&viewer, &TextShowWidget::sigHideWidget, [&] { visibleWhenAnnounced = viewer.isVisible(); });
        QSignalSpy hidden(&viewer, &TextShowWidget::sigHideWidget);
        touch(viewer.closeButton());
        QCOMPARE(hidden.size(), 1);
        QVERIFY(visibleWhenAnnounced);
        QVERIFY(!viewer.isVisible());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order; the moc include
// is needed because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
