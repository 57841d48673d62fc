/*
 * Tests the panel's check box, address editor, date and time box, sliders and jump slider against
 * the shared screen fixture. init builds a fresh root screen before every test and cleanup tears
 * it down, so widgets parented to root are never deleted by the tests themselves. Touches,
 * presses, moves, keypad digits and modal answers go through the WidgetTest helpers, and the
 * keypads land on whichever field KeypadTarget holds after the latest touch. Clock changes are
 * checked through commandLog rather than the real clock. Slider captions are checked by comparing
 * the green ink the slider paints with the same text drawn unclipped.
 */
#include "c_slider.h"
#include "checkbox.h"
#include "editbox.h"
#include "editparam.h"
#include "editdatetime.h"
#include "editip.h"
#include "modifytimewidget.h"
#include "messagetable.h"
#include "panelstyle.h"
#include "slider.h"
#include "widgettest.h"

#include <QDateEdit>
#include <QPainter>
#include <QTimeEdit>

using namespace WidgetTest;

// Check box, address editor, date and time box, and the two sliders.
class TstControls : public QObject, ScreenFixture {
    Q_OBJECT

    // A slider whose fill span is exactly 1000 px (groove 1053 px).
    Slider* wideSlider(int min, int max, int value)
    {
        // Parented to root, so the fixture's teardown disposes of it; sliderLayout pins the
        // positions this 1423 px width produces.
        auto* s = new Slider(min, max, 1, value, root, "Area");
        s->setGeometry(0, 100, 1053 + 370, 50);
        s->show();
        return s;
    }

private slots:
    void init()
    {
        setUpScreen();
        // Every test needs the root shown and active before it touches anything.
        QVERIFY(showActive(root));
    }
    void cleanup()
    {
        tearDownScreen();
    }

    void checkBoxValue_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("read");
        // Any nonzero value reads back as 1; only 0 reads 0.
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("-1") << -1 << 1;
        QTest::newRow("0") << 0 << 0;
    }
    void checkBoxValue()
    {
        QFETCH(int, set);
        QFETCH(int, read);
        CheckBox box(root, "Use");
        QSignalSpy changed(&box, &QCheckBox::stateChanged);
        box.setValue(set);
        QCOMPARE(box.value(), read);
        // Setting the same value again emits nothing, so a nonzero value gives exactly one
        // stateChanged and 0 gives none, because the box starts unchecked.
        box.setValue(set); // no change, no signal
        QCOMPARE(changed.size(), read ? 1 : 0);
        // A partial check reads as 0, not as checked.
        box.setCheckState(Qt::PartiallyChecked);
        QCOMPARE(box.value(), 0);
    }

    void addressTypedCharacterByCharacter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("four numbers") << "" << "192.168.1.20" << "192.168.1.20";
        QTest::newRow("two numbers keep the rest") << "10.20.30.40" << "1.2" << "1.2.30.40";
        QTest::newRow("fifth number lands in the fourth") << "" << "1.2.3.4.5" << "1.2.3.5";
        QTest::newRow("empty octets read 0") << "" << "7" << "7.0.0.0";
        QTest::newRow("too large") << "" << "300.1.1.1" << "255.1.1.1";
    }
    void addressTypedCharacterByCharacter()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        EditIP ip("IP", root);
        ip.setAddress(before);
        QSignalSpy changes(&ip, &EditIP::textchange);
        ip.setAddress(typed);
        QCOMPARE(ip.getAddress(), after);
        QVERIFY(changes.size() >= typed.count(QRegularExpression("[^.]")));
        // The last signal carries the final address, clamped and filled.
        QCOMPARE(changes.last().at(0).toString(), after);
    }

    void addressOctetsRewriteTheirText()
    {
        EditIP ip("IP", root);
        ip.move(100, 100);
        ip.show();
        // Touching an octet opens the number pad.
        touch(ip.octet(1));
        QVERIFY(gpNumPad->isVisible());
        keypadDigit(0);
        keypadDigit(1);
        // The field keeps the digits as typed while the address already reads them as a number.
        QCOMPARE(ip.octet(1)->text(), QString("01")); // as typed
        QCOMPARE(ip.getAddress(), QString("0.1.0.0"));
        QCOMPARE(gpNumPad->parentWidget(), root); // shown beside the editor, not inside it
        QCOMPARE(gpNumPad->rangeText(), QString("0 - 255"));
        // Confirming rewrites the field to its numeric form, "01" becoming "1".
        touch(gpNumPad->confirmKey());
        QCOMPARE(ip.octet(1)->text(), QString("1"));

        // 300 is shown as typed; the confirm stores and shows 255.
        touch(ip.octet(2));
        keypadDigit(3);
        keypadDigit(0);
        keypadDigit(0);
        QCOMPARE(ip.octet(2)->text(), QString("300"));
        // The stored address clamps to 255 before the confirm, while the field still shows 300.
        QCOMPARE(ip.getAddress(), QString("0.1.255.0"));
        touch(gpNumPad->confirmKey());
        QCOMPARE(ip.octet(2)->text(), QString("255"));
    }

    void addressDotMovesToNextOctet()
    {
        EditIP ip("IP", root);
        ip.move(100, 100);
        ip.show();
        ip.octet(0)->setFocus();
        QTRY_VERIFY(ip.octet(0)->hasFocus());
        // The dot ends the first octet and moves focus on, and the next octet shows 0.
        QTest::keyClicks(ip.octet(0), "12.");
        QCOMPARE(ip.octet(1)->text(), QString("0"));
        QVERIFY(ip.octet(1)->hasFocus());
        QCOMPARE(ip.getAddress(), QString("12.0.0.0"));
    }

    void timeBoxSetsClockThroughProcessFacility()
    {
        ModifyTimeWidget box(root);
        QCOMPARE(box.size(), QSize(750, 370));
        QCOMPARE(box.yesButton()->text(), QString("Confirm"));
        QCOMPARE(box.noButton()->text(), QString("Cancel"));
        box.editDateTime->ShowDateTime();
        // ShowDateTime loads the current time; 5 s allows for a slow run.
        QVERIFY(qAbs(box.editDateTime->dateTime().secsTo(QDateTime::currentDateTime())) < 5);
        box.editDateTime->dateEdit()->setDate(QDate(2024, 3, 5));
        box.editDateTime->timeEdit()->setTime(QTime(14, 7, 9));
        // The answer presses the yes button of the modal box, so exec returns 1.
        answerModal([](QWidget* m) { return static_cast<ChooseBox*>(m)->yesButton(); });
        QCOMPARE(box.exec(), 1);
        box.editDateTime->setSysDateTime();
        // The date command must come before hwclock, which copies the just-set system time to the
        // hardware clock.
        QCOMPARE(commandLog(), QStringList({"date -s '2024-03-05 14:07:09'", "hwclock --systohc"}));
    }

    void timeBoxCancel()
    {
        ModifyTimeWidget box(root);
        answerModal([](QWidget* m) { return static_cast<ChooseBox*>(m)->noButton(); });
        QCOMPARE(box.exec(), 0);
        QVERIFY(commandLog().isEmpty());
    }

    void sliderLayout()
    {
        Slider* s = wideSlider(0, 1000, 0);
        QCOMPARE(s->fillSpan(), 1000);
        // The add button sits at the right end, 1423 - 70 = 1353, at y (50 - 28) / 2 - 6 = 5, 70 x
        // 41.
        QCOMPARE(s->addButton()->geometry(), QRect(1423 - 70, (50 - 28) / 2 - 6, 70, 41));
        QCOMPARE(s->subButton()->geometry(), QRect(220, (50 - 28) / 2 - 6, 70, 41));
        // The thumb starts at 326 for value 0.
        QCOMPARE(s->thumbX(), 295 + 31);
    }

    void sliderDrag_data()
    {
        QTest::addColumn<int>("max");
        QTest::addColumn<QList<int>>("moves"); // x offsets from the press, in order
        QTest::addColumn<QList<int>>("values");
        // With max 1000 over the 1000 px span, one pixel is one unit.
        QTest::newRow("one pixel one unit") << 1000 << QList<int>{1, 2, 12} << QList<int>{1, 2, 12};
        // With max 10 one unit is 100 px; the value follows the total offset from the press, so
        // 40, 80 and 99 stay 0, 100 gives 1 and 200 gives 2.
        QTest::newRow("slow moves add up") << 10 << QList<int>{40, 80, 99, 100, 150, 200} << QList<int>{0, 0, 0, 1, 1, 2};
        QTest::newRow("back again") << 10 << QList<int>{200, 100} << QList<int>{2, 1};
    }
    void sliderDrag()
    {
        QFETCH(int, max);
        QFETCH(QList<int>, moves);
        QFETCH(QList<int>, values);
        Slider* s = wideSlider(0, max, 0);
        // Five pixels inside the thumb, so the press lands on it and starts a drag.
        const int x0 = s->thumbX() + 5;
        press(s, QPoint(x0, 25));
        QVERIFY(s->dragging());
        for (int i = 0; i < moves.size(); ++i) {
            move(s, QPoint(x0 + moves[i], 25));
            QCOMPARE(s->value(), values[i]);
        }
        release(s, QPoint(x0 + moves.last(), 25));
        QVERIFY(!s->dragging());
    }

    void sliderPressAwayFromThumbStartsNoDrag()
    {
        Slider* s = wideSlider(0, 1000, 500);
        // Painting once places the thumb for value 500 before thumbX is read.
        s->grab(); // paint once: the thumb stands where the value puts it
        // 25 px left of the thumb misses it, so no drag begins and the later move changes nothing.
        const int x = s->thumbX() - 25;
        press(s, QPoint(x, 25));
        QVERIFY(!s->dragging());
        move(s, QPoint(x + 300, 25));
        QCOMPARE(s->value(), 500);
    }

    void sliderWithoutSpanOrRange_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Rows: a slider narrower than usual, one whose fill span is zero, and an empty range
        // where min equals max; middle is then 5.
        QTest::newRow("narrow") << 300 << 0 << 100;
        QTest::newRow("span zero") << 371 << 0 << 100;
        QTest::newRow("empty range") << 800 << 5 << 5;
    }
    void sliderWithoutSpanOrRange()
    {
        QFETCH(int, width);
        QFETCH(int, min);
        QFETCH(int, max);
        const int middle = (min + max) / 2;
        Slider s(min, max, 1, middle, root, "Narrow");
        s.setGeometry(0, 0, width, 50);
        s.show();
        // Painting must still succeed in each of these cases.
        QVERIFY(!s.grab().isNull());
        // Without a span to drag over, a drag changes nothing.
        const int x = s.thumbX();
        press(&s, QPoint(x, 25));
        move(&s, QPoint(x + 50, 25));
        move(&s, QPoint(x - 50, 25));
        release(&s, QPoint(x - 50, 25));
        QCOMPARE(s.value(), middle);
    }

    void sliderValueBoxWaitsForADigit()
    {
        Slider* s = wideSlider(0, 255, 120);
        QSignalSpy changed(s, &QAbstractSlider::valueChanged);
        s->valueEdit()->setText("120");
        // The spy is cleared after the text is set, so only changes caused by the touches below
        // count.
        changed.clear();
        // x 170 on the slider is its value box, the same point touchedFieldReceivesTheKeys uses.
        touch(s, QPoint(170, 25));
        QVERIFY(gpNumPad->isVisible());
        QCOMPARE(gpNumPad->parentWidget(), root);
        // The pad opens on root at x 0, y 165, which is 65 px below the slider's top at 100.
        QCOMPARE(gpNumPad->pos(), QPoint(0, 100 + 65));
        QCOMPARE(s->value(), 120);
        QVERIFY(changed.isEmpty());
        // Confirming with no digit typed leaves the value at 120.
        touch(gpNumPad->confirmKey()); // cancel: nothing typed
        QCOMPARE(s->value(), 120);

        touch(s, QPoint(170, 25));
        keypadDigit(7);
        // Each digit applies at once: 7, then 75, then 759 held at the maximum 255.
        QCOMPARE(s->value(), 7);
        keypadDigit(5);
        QCOMPARE(s->value(), 75);
        keypadDigit(9);
        QCOMPARE(s->value(), 255);
    }

    // A field touched again after a slider's value box: the pad opens under
    // it and its keys go to it, never to the slider.
    void touchedFieldReceivesTheKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("value box") << "box";
        QTest::newRow("number field") << "number";
        QTest::newRow("text field") << "text";
    }
    void touchedFieldReceivesTheKeys()
    {
        QFETCH(QString, field);
        Slider* s = wideSlider(0, 255, 120);
        auto* box = new EditBox(0, 9999, root, "Size", "", 0, 1);
        box->move(0, 400);
        box->show();
        auto* number = new Edit(1, root, 1);
        number->setGeometry(0, 500, 200, 50);
        number->show();
        auto* text = new Edit(6, root, 1);
        text->setGeometry(0, 600, 300, 50);
        text->show();
        // The tag chooses the field: the edit box's inner edit, a number field or a text field.
        Edit* first = field == "box" ? static_cast<Edit*>(box->edit()) : field == "number" ? number : text;

        touch(first);
        QCOMPARE(KeypadTarget::get(), first);
        touch(s, QPoint(170, 25));
        // Touching the slider's value box takes the keys away from the first field, and touching
        // the field again takes them back.
        QCOMPARE(KeypadTarget::get(), s->valueEdit());
        touch(first);
        QCOMPARE(KeypadTarget::get(), first);
        if (field == "text") {
            QVERIFY(gpNumCharPad->isVisible());
            touch(gpNumCharPad->charKey(3)); // "4"
            touch(gpNumCharPad->charKey(11)); // "q"
            QCOMPARE(text->text(), QString("4q"));
        } else {
            QVERIFY(gpNumPad->isVisible());
            QCOMPARE(gpNumPad->parentWidget(), root);
            // The number pad opens 5 px under the field's bottom edge, in root coordinates.
            QCOMPARE(gpNumPad->y(), first->mapTo(root, QPoint(0, first->height())).y() + 5);
            keypadDigit(4);
            keypadDigit(2);
            if (field == "box")
                QCOMPARE(box->value(), 42);
            else
                QCOMPARE(number->text(), QString("42"));
        }
        // The slider stays at 120, so no key reached its value box.
        QCOMPARE(s->value(), 120);
    }

    void sliderResetOrder()
    {
        Slider* s = wideSlider(0, 100, 80);
        QSignalSpy changed(s, &QAbstractSlider::valueChanged);
        // Reset takes minimum 0, maximum 50, page step 5, value 20 and the name "Gray", which
        // becomes the object name.
        s->Reset(0, 50, 5, 20, "Gray");
        QCOMPARE(s->objectName(), QString("Gray"));
        QCOMPARE(changed.size(), 2);
        // Lowering the maximum clamps 80 to 50 first, then the value 20 is set, giving two
        // signals.
        QCOMPARE(changed.at(0).at(0).toInt(), 50); // the new maximum clamps first
        QCOMPARE(changed.at(1).at(0).toInt(), 20);
        QCOMPARE(s->pageStep(), 5);
        touch(s->addButton());
        touch(s->subButton());
        touch(s->subButton());
        // The buttons step by 1, not by the page step: 20 + 1 - 1 - 1 = 19, and three more signals
        // make five.
        QCOMPARE(s->value(), 19);
        QCOMPARE(changed.size(), 5);
    }

    void jumpSliderRelease_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("value");
        // A release alone sets the value: x 9 reads the minimum and 491 the maximum, while 10
        // already reads 2.
        QTest::newRow("left edge") << 9 << 0;
        QTest::newRow("right edge") << 491 << 100;
        QTest::newRow("middle") << 250 << 50;
        QTest::newRow("inside the edge") << 10 << 2;
    }
    void jumpSliderRelease()
    {
        QFETCH(int, x);
        QFETCH(int, value);
        C_Slider s(root);
        s.setRange(0, 100);
        s.setGeometry(0, 0, 500, 30);
        s.show();
        QSignalSpy chg(&s, &C_Slider::cChgValue);
        release(&s, QPoint(x, 15));
        QCOMPARE(s.value(), value);
        // Exactly one cChgValue per release, carrying the new value.
        QCOMPARE(chg.size(), 1);
        QCOMPARE(chg.at(0).at(0).toInt(), value);
    }

    // Every slider caption of the region panel, in every language, stands
    // whole before the value box: the caption's ink equals the same text
    // drawn unclipped, and keeps clear of the caption box's edges.
    void sliderCaptionWhole_data()
    {
        QTest::addColumn<QString>("caption");
        // Data functions run before init, so the message table must be filled here before the
        // captions are read.
        fillMessageTable();
        for (Msg n : {Msg::MinGray, Msg::MaxGray, Msg::MinArea, Msg::MaxArea, Msg::Reserved, Msg::LeastMatch, Msg::FilterSize, Msg::Sensitivity, Msg::Area, Msg::MinimumScore, Msg::Number, Msg::HighTemperatureAlarm, Msg::LowTemperatureAlarm, Msg::Emissivity, Msg::TemperatureCompensation, Msg::ReflectionTemperature})
            for (int lan = 0; lan < 4; ++lan)
                QTest::addRow("%d/%d %s", int(n), lan, qPrintable(PanelStyle::message(n, lan)))
                    << PanelStyle::message(n, lan);
    }
    void sliderCaptionWhole()
    {
        QFETCH(QString, caption);
        QVERIFY(!caption.isEmpty());
        // A height of 45 matches the region panel's sliders.
        constexpr int h = 45; // as on the region panel
        Slider s(0, 255, 1, 0, root, caption);
        s.setGeometry(0, 0, 900, h);
        s.show();
        const QImage painted = s.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The slider picks a caption size between 10 and 30 px.
        QVERIFY(s.captionFont().pixelSize() >= 10 && s.captionFont().pixelSize() <= 30);

        QImage unclipped(400, h, QImage::Format_RGB32);
        // The pixel between caption and value box gives the background, so both images differ only
        // in their ink.
        unclipped.fill(painted.pixel(127, 1)); // between caption and value box
        {
            QPainter p(&unclipped);
            // Green is used because the ink test below counts only green pixels as caption.
            p.setPen(Qt::green);
            p.setFont(s.captionFont());
            const int wrap = s.captionWrapped() ? int(Qt::TextWordWrap) : 0;
            // TextDontClip lets overflowing text show, and the slider's own wrap choice is reused,
            // so any clipping in the slider's painting shows up as a difference.
            p.drawText(QRect(0, 0, 120, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | wrap, caption);
        }
        const auto ink = [](const QImage& img, int width, int* count) {
            QRect box;
            *count = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < width; ++x) {
                    const QRgb c = img.pixel(x, y);
                    // A pixel counts as ink when green exceeds both red and blue by more than 60.
                    if (qGreen(c) - qMax(qRed(c), qBlue(c)) > 60) {
                        box |= QRect(x, y, 1, 1);
                        ++*count;
                    }
                }
            return box;
        };
        int paintedCount = 0;
        int unclippedCount = 0;
        // Only the first 135 columns are scanned, which keeps the value box out of the count.
        const QRect paintedInk = ink(painted, 135, &paintedCount);
        const QRect unclippedInk = ink(unclipped, unclipped.width(), &unclippedCount);
        QVERIFY(paintedCount > 0);
        // Equal bounds and equal counts mean no part of the caption was cut.
        QCOMPARE(paintedInk, unclippedInk);
        QCOMPARE(paintedCount, unclippedCount);
        // The ink must also stay left of x 119 and off the first and last rows.
        QVERIFY2(paintedInk.right() < 119 && paintedInk.top() > 0 && paintedInk.bottom() < h - 1,
                 qPrintable(QString("%1,%2 %3x%4").arg(paintedInk.x()).arg(paintedInk.y()).arg(paintedInk.width()).arg(paintedInk.height())));
    }

    // A caption that fits keeps the 30 px font on one line.
    void sliderShortCaptionKeepsItsSize()
    {
        Slider s(0, 255, 1, 0, root, "Area");
        s.setGeometry(0, 0, 900, 45);
        s.show();
        // Painting once settles the caption font before it is read.
        s.grab();
        QCOMPARE(s.captionFont().pixelSize(), 30);
        QVERIFY(!s.captionWrapped());
    }
};

// QTEST_MAIN creates the application and runs the slots in order, and the moc include is needed
// because the class with Q_OBJECT is declared in this file.
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
