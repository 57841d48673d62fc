/*
 * Checks the warning and choice boxes, the panel's ColorButton and its ComboBox on the screen the
 * fixture sets up for each test. It covers geometry per box size, captions per language, modal
 * answers given through answerModal, and how the boxes wake a dark screen. Test rows vary
 * language, box size and screen state. init points the global gpWPara at this object's WizardPara
 * before each test and cleanup clears it, so a test can set parameters such as the screen-off time
 * through para.
 */
#include "boxpainting.h"
#include "choosebox.h"
#include "choosecalinumwidget.h"
#include "combobox.h"
#include "panelstyle.h"
#include "warnbox.h"
#include "widgettest.h"
#include "wizardpara.h"

#include <QListView>

using namespace WidgetTest;

// Warning and choice boxes, the toolkit's button and drop-down.
class TstBoxes : public QObject, ScreenFixture {
    Q_OBJECT
    WizardPara para;

private slots:
    void init()
    {
        setUpScreen();
        // Pointed at the test's own parameters, so that warnBoxWakesDarkScreen can set lcdOffTime
        // through para.
        gpWPara = &para;
    }
    void cleanup()
    {
        // Cleared before the screen is torn down, so the next test does not start with a pointer
        // left from this one.
        gpWPara = nullptr;
        tearDownScreen();
    }

    void warnBoxGeometryAndConfirmCaption_data()
    {
        QTest::addColumn<int>("lan");
        QTest::newRow("Simplified Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Traditional Chinese") << 2;
        QTest::newRow("Japanese") << 3;
    }
    void warnBoxGeometryAndConfirmCaption()
    {
        QFETCH(int, lan);
        // Set before the boxes are built, since their captions are taken from the language at
        // construction.
        gLan = lan;
        WarnBox box;
        // The box is centred: (1920 - 750) / 2 = 585 and (1080 - 370) / 2 = 355. The confirm
        // caption is the same in all four languages.
        QCOMPARE(box.geometry(), QRect(585, 355, 750, 370));
        QCOMPARE(box.confirmButton()->text(), QString("Confirm"));
        QCOMPARE(box.confirmButton()->size(), QSize(220, 100));
        ChooseBox choose(nullptr, 750, 370);
        // The language table holds four entries per text, one for each language. With lan 1, for
        // example, the yes caption is entry 122 * 4 + 1 = 489.
        QCOMPARE(choose.yesButton()->text(), gaLanStr[122 * 4 + lan]);
        QCOMPARE(choose.noButton()->text(), gaLanStr[123 * 4 + lan]);
    }

    void warnBoxRecentresOnShow()
    {
        WarnBox box;
        // Set after construction, so the recentring happens on show: (1280 - 750) / 2 = 265 and
        // (800 - 370) / 2 = 215.
        gShowW = 1280;
        gShowH = 800;
        box.show();
        QCOMPARE(box.geometry(), QRect(265, 215, 750, 370));
        box.hide();
    }

    void warnBoxExecReturnsOnConfirm()
    {
        WarnBox box;
        box.setText("Mould open");
        // Once the box is modal, answerModal presses the confirm button, and exec returns 1.
        answerModal([](QWidget* m) { return static_cast<WarnBox*>(m)->confirmButton(); });
        QCOMPARE(box.exec(), 1);
        box.setButtonText("OK");
        QCOMPARE(box.confirmButton()->text(), QString("OK"));
    }

    void warnBoxWakesDarkScreen_data()
    {
        QTest::addColumn<int>("screenOff");
        QTest::addColumn<int>("offSeconds");
        QTest::addColumn<bool>("timerStarted");
        // The screen-off timer restarts only when the screen was dark and a screen-off time is
        // set. Its interval is in milliseconds, so 30 s gives 30000.
        QTest::newRow("dark screen") << 1 << 30 << true;
        QTest::newRow("dark screen, no screen-off time") << 1 << 0 << false;
        QTest::newRow("screen on") << 0 << 30 << false;
    }
    void warnBoxWakesDarkScreen()
    {
        QFETCH(int, screenOff);
        QFETCH(int, offSeconds);
        QFETCH(bool, timerStarted);
        win->screenOff = screenOff;
        para.lcdOffTime = offSeconds;
        WarnBox box;
        box.show();
        // Showing the box wakes the screen in every row, even where no timer starts.
        QCOMPARE(win->screenOff, 0);
        QCOMPARE(win->lcdTimer->isActive(), timerStarted);
        if (timerStarted)
            QCOMPARE(win->lcdTimer->interval(), offSeconds * 1000);
        box.hide();
    }

    // A message fits the warning box's text area at 40 px; one with a line
    // of details added is drawn smaller, never cut off.
    void boxTextFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smaller");
        // The lines are separated by "\r\n". Two extra detail lines push the text past what fits
        // at 40 px.
        const QString message = "System parameter file error, please \r\n restore parameter group \r\n or contact supplier";
        QTest::newRow("message") << message << false;
        QTest::newRow("message with a long detail line")
            << message + "\r\nPARAM.db is missing; its default copy is missing\r\nIO initialization failed!" << true;
    }
    void boxTextFits()
    {
        QFETCH(QString, text);
        QFETCH(bool, smaller);
        const QRect area = WarnBox::textRect(QSize(750, 370)); // the warning box's text area
        const int size = BoxPainting::fontSize(text, area, Qt::AlignCenter);
        // The font is smaller than 40 px exactly for the long text, never below 20 px. The whole
        // bounding rectangle must lie inside the text area, so nothing is cut off.
        QCOMPARE(size < 40, smaller);
        QVERIFY(size >= 20);
        QVERIFY(area.contains(QFontMetrics(PanelStyle::font(size)).boundingRect(area, Qt::AlignCenter, text)));
    }

    void chooseBoxGeometry_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<QRect>("yes");
        QTest::addColumn<QRect>("no");
        // The buttons sit symmetrically with a 100 px gap. In the shared row, 105 + 220 + 100 +
        // 220 + 105 = 750; in the large row, 230 + 220 + 100 + 220 + 230 = 1000.
        QTest::newRow("shared") << QSize(750, 370) << QRect(585, 355, 750, 370) << QRect(105, 235, 220, 100)
                                << QRect(425, 235, 220, 100);
        QTest::newRow("large") << QSize(1000, 600) << QRect(460, 240, 1000, 600) << QRect(230, 350, 220, 100)
                               << QRect(550, 350, 220, 100);
    }
    void chooseBoxGeometry()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, box);
        QFETCH(QRect, yes);
        QFETCH(QRect, no);
        ChooseBox b(nullptr, size.width(), size.height());
        // Building the box does not show it.
        QVERIFY(b.isHidden());
        QCOMPARE(b.geometry(), box);
        QCOMPARE(b.yesButton()->geometry(), yes);
        QCOMPARE(b.noButton()->geometry(), no);
    }

    void chooseBoxAnswers_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("result");
        QTest::newRow("YES") << true << 1;
        QTest::newRow("NO") << false << 0;
    }
    void chooseBoxAnswers()
    {
        QFETCH(bool, yes);
        QFETCH(int, result);
        ChooseBox box(root, 750, 370);
        box.setText("Save the parameters?");
        answerModal([yes](QWidget* m) {
            auto* b = static_cast<ChooseBox*>(m);
            return yes ? b->yesButton() : b->noButton();
        });
        QCOMPARE(box.exec(), result);
        // Answering hides the box as well as returning the result, 1 for yes and 0 for no.
        QVERIFY(!box.isVisible());
    }

    void calibrationChoice()
    {
        ChooseCaliNumWidget box(root);
        // Only the first and last of the three items are checked, both padded with a space on each
        // side.
        QCOMPARE(box.comboBox()->count(), 3);
        QCOMPARE(box.comboBox()->itemText(0), QString(" 4 "));
        QCOMPARE(box.comboBox()->itemText(2), QString(" 25 "));
        QCOMPARE(box.comboBox()->geometry(), QRect(275, 122, 200, 50));
    }

    void buttonTextSize_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("lan");
        QTest::addColumn<int>("pixels");
        // The text size depends on both style and language. In style 3, English and Japanese share
        // 22 px while Chinese gets 27 px.
        QTest::newRow("3 zh") << 3 << 0 << 27;
        QTest::newRow("3 en") << 3 << 1 << 22;
        QTest::newRow("3 ja") << 3 << 3 << 22;
        QTest::newRow("4 zh") << 4 << 0 << 33;
        QTest::newRow("4 tw") << 4 << 2 << 30;
    }
    void buttonTextSize()
    {
        QFETCH(int, style);
        QFETCH(int, lan);
        QFETCH(int, pixels);
        gLan = lan;
        QCOMPARE(ColorButton::textPixelSize(style), pixels);
    }

    void heldButtonRepeats()
    {
        ColorButton b("+ 1", root, 3);
        b.setGeometry(10, 10, 130, 50);
        // Auto-repeat starts after 300 ms and repeats every 50 ms. Held within the 5 s limit, the
        // button gives at least three clicks, and on release it is no longer down.
        b.SetRepeat();
        QCOMPARE(b.autoRepeatDelay(), 300);
        QCOMPARE(b.autoRepeatInterval(), 50);
        b.show();
        QSignalSpy clicks(&b, &QPushButton::clicked);
        press(&b, QPoint(20, 20));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.size() >= 3, 5000);
        release(&b, QPoint(20, 20));
        QVERIFY(!b.isDown());
    }

    void pictureButtonLooksTheSamePressed()
    {
        QPixmap pic(40, 40);
        // The magenta fill lets the centre pixel show that the picture is drawn as it is, pressed
        // or not.
        pic.fill(Qt::magenta);
        ColorButton b(pic, root);
        b.setGeometry(0, 0, 40, 40);
        b.show();
        QVERIFY(b.isPictureButton());
        QVERIFY(b.text().isEmpty());
        const QImage up = b.grab().toImage();
        b.setDown(true);
        const QImage down = b.grab().toImage();
        QCOMPARE(up, down);
        QCOMPARE(up.pixelColor(20, 20), QColor(Qt::magenta));
    }

    void textButtonShowsPressed()
    {
        ColorButton b("OK", root, 3);
        b.setGeometry(0, 0, 100, 50);
        b.show();
        const QImage up = b.grab().toImage();
        b.setDown(true);
        // A text button, unlike a picture button, must look different when pressed.
        QVERIFY(b.grab().toImage() != up);
    }

    void comboBoxSignalsEveryPress()
    {
        ComboBox box(root);
        box.addItems({"a", "b"});
        box.setGeometry(10, 10, 200, 50);
        box.show();
        // The box takes no focus, yet each press emits clicked once and opens its popup, whose
        // view is the box's own list view.
        QCOMPARE(box.focusPolicy(), Qt::NoFocus);
        QSignalSpy clicked(&box, &ComboBox::clicked);
        press(&box, QPoint(50, 25));
        QCOMPARE(clicked.size(), 1);
        QTRY_VERIFY(box.view()->isVisible());
        QCOMPARE(box.view(), static_cast<QAbstractItemView*>(box.listView()));
        // The popup is closed before the box goes out of scope.
        box.hidePopup();
    }

    void comboBoxItemHeightReplacesStyle()
    {
        ComboBox box(root);
        // setItemHeight replaces the whole style sheet, so the red colour set here is gone.
        box.setStyleSheet("QComboBox{color:red;}");
        box.setItemHeight(45);
        QCOMPARE(box.styleSheet(),
                 QString("QComboBox QAbstractItemView::item{height:45px;}QComboBox::tab-bar{border-width:0px;}"));
    }
};

QTEST_MAIN(TstBoxes)
#include "tst_boxes.moc"
