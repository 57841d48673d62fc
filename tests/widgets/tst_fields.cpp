/*
 * Tests the text field Edit, the value box EditBox and the limit box EditTempBox together with the
 * on-screen keypads gpNumPad and gpNumCharPad. Entry is driven like an operator would: touch on a
 * field opens its pad and makes the field the KeypadTarget, keypadDigit presses one digit key, and
 * touching the confirm key closes the pad and clears the target. The cases cover clamping to a
 * range, how typed digits become a stored value, where a pad opens relative to the field, the
 * screen, named controls and dialogs, and what happens when a field or the pad's parent is
 * destroyed while the pad is up.
 */
#include "editbox.h"
#include "editparam.h"
#include "edittempbox.h"
#include "edittempparam.h"
#include "widgettest.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

using namespace WidgetTest;

// Text and number fields: ranges, keypad entry into value boxes, where the pad
// opens, and the keypad target's life cycle.
class TstFields : public QObject, ScreenFixture {
    Q_OBJECT

private slots:
    void init()
    {
        setUpScreen();
        QVERIFY(showActive(root));
    }
    void cleanup()
    {
        tearDownScreen();
    }

    // setText clamps complete numbers into the range but leaves partial entries such as an empty
    // text, a lone minus or a trailing point untouched; a leading zero is dropped. A bound of -1
    // on either side means no range at all, and swapped bounds are put back in order.
    void rangeClampsNumbers_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("above") << 0 << 255 << "256" << "255";
        QTest::newRow("below") << 0 << 255 << "-5" << "0";
        QTest::newRow("inside") << 0 << 255 << "42" << "42";
        QTest::newRow("leading zero") << 0 << 255 << "01" << "1";
        QTest::newRow("empty") << 0 << 255 << "" << "";
        QTest::newRow("lone minus") << 0 << 255 << "-" << "-";
        QTest::newRow("number and point") << 0 << 255 << "12." << "12.";
        QTest::newRow("no range") << -1 << -1 << "99999" << "99999";
        QTest::newRow("half range is none") << -1 << 100 << "999" << "999";
        QTest::newRow("swapped bounds") << 10 << 5 << "3" << "5";
    }
    void rangeClampsNumbers()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Edit e(0, root);
        e.setRange(min, max);
        e.setText(typed);
        QCOMPARE(e.text(), shown);
        // The reordering is only checked for the swapped row; the rows using -1 mean no range and
        // are excluded.
        if (min > max && min != -1) {
            QCOMPARE(e.minimum(), max);
            QCOMPARE(e.maximum(), min);
        }
    }

    void keypadEntryPoints_data()
    {
        QTest::addColumn<QString>("before");
        // The op column is decoded below: "add:7:1" calls addValue with key 7 in replace mode,
        // "add:7:0" appends, and "del" calls deleteValue.
        QTest::addColumn<QString>("op"); // "add:<key>:<replace>" or "del"
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("replace") << "123" << "add:7:1" << "7" << false;
        QTest::newRow("append") << "123" << "add:7:0" << "1237" << false;
        // addValue takes only the first character of a longer key.
        QTest::newRow("first character only") << "" << "add:ab:0" << "a" << false;
        QTest::newRow("delete last") << "12" << "del" << "1" << false;
        // deleteValue sets its flag whenever the text ends up empty, including when it was empty
        // before the call.
        QTest::newRow("delete to empty") << "1" << "del" << "" << true;
        QTest::newRow("delete on empty") << "" << "del" << "" << true;
    }
    void keypadEntryPoints()
    {
        QFETCH(QString, before);
        QFETCH(QString, op);
        QFETCH(QString, after);
        QFETCH(bool, emptied);
        Edit e(0, root);
        e.setText(before);
        bool flag = false;
        if (op == "del") {
            e.deleteValue(flag);
        } else {
            const QStringList parts = op.split(':');
            e.addValue(parts[1], parts[2] == "1");
        }
        QCOMPARE(e.text(), after);
        QCOMPARE(flag, emptied);
        // After either call the cursor sits at the end of the text.
        QCOMPARE(e.cursorPosition(), after.size());
    }

    void valueBoxTakesKeypadDigits()
    {
        EditBox box(1, 100, root, "Area");
        box.move(100, 100);
        box.show();
        box.setValue(50);
        QSignalSpy changed(&box, &EditBox::valueChanged);

        // Opening the pad empties the text but not the value, so the box still reports 50 until a
        // digit is typed.
        touch(box.edit());
        QVERIFY(gpNumPad && gpNumPad->isVisible());
        QCOMPARE(box.value(), 50); // opening empties the text, not the value
        keypadDigit(7);
        keypadDigit(5);
        keypadDigit(3);
        // Each digit emits valueChanged with the typed text clamped to the range: "7" gives 7,
        // "75" gives 75 and "753" gives 100.
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(0).at(0).toInt(), 7);
        QCOMPARE(changed.at(1).at(0).toInt(), 75);
        QCOMPARE(changed.at(2).at(0).toInt(), 100);
        // The digits stay as typed until the entry is confirmed.
        QCOMPARE(box.edit()->text(), QString("753"));
        // The keypad shows the field's range as "min - max".
        QCOMPARE(gpNumPad->rangeText(), QString("1 - 100"));

        touch(gpNumPad->confirmKey());
        QVERIFY(!gpNumPad->isVisible());
        // Confirming closes the pad, clears the target and only then writes the clamped value back
        // into the text.
        QVERIFY(!KeypadTarget::get());
        QCOMPARE(box.edit()->text(), QString("100"));

        changed.clear();
        touch(box.edit());
        keypadDigit(0);
        keypadDigit(5);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(0).at(0).toInt(), 1); // 0 is below the minimum
        // The second entry builds on the typed text "0", so adding 5 gives "05", which is 5 rather
        // than 15 built from the stored 1.
        QCOMPARE(changed.at(1).at(0).toInt(), 5); // built on the typed 0, not the stored 1
        touch(gpNumPad->backspaceKey());
        // After backspace the text is "0" again, which clamps to the minimum 1.
        QCOMPARE(box.value(), 1);
    }

    // What the operator types is what is shown, and the stored value is
    // built from the typed digits; the range (shown on the keypad) is applied
    // when the entry is confirmed.
    void typedDigitsAreTheValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("whileTyping");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("confirmed");
        // Each row types its digits into either a value box or a plain field. Text shows exactly
        // what was typed; the stored value is the typed number clamped at every digit, and the
        // text is replaced by that value on confirm. For example "6" in 30 to 9999 stores 30 and
        // confirms as "30", and "01" in 0 to 255 stores 1 and confirms as "1".
        QTest::newRow("box 30-9999: 6 0") << "box" << 30 << 9999 << "60" << "60" << 60 << "60";
        QTest::newRow("box 30-9999: 1 0 0") << "box" << 30 << 9999 << "100" << "100" << 100 << "100";
        QTest::newRow("box 30-9999: 6 alone") << "box" << 30 << 9999 << "6" << "6" << 30 << "30";
        QTest::newRow("box 1-20: 2 5") << "box" << 1 << 20 << "25" << "25" << 20 << "20";
        QTest::newRow("box 1-20: 1 5") << "box" << 1 << 20 << "15" << "15" << 15 << "15";
        QTest::newRow("field 0-255: 3 0 0") << "field" << 0 << 255 << "300" << "300" << 255 << "255";
        QTest::newRow("field 0-255: 0 1") << "field" << 0 << 255 << "01" << "01" << 1 << "1";
        QTest::newRow("field 10-99: 5") << "field" << 10 << 99 << "5" << "5" << 10 << "10";
    }
    void typedDigitsAreTheValue()
    {
        QFETCH(QString, field);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, digits);
        QFETCH(QString, whileTyping);
        QFETCH(int, stored);
        QFETCH(QString, confirmed);
        EditBox box(min, max, root, "Cycle");
        box.move(100, 100);
        box.setValue(min);
        Edit plain(1, root, 1);
        plain.setGeometry(100, 300, 200, 50);
        plain.setRange(min, max);
        (field == "box" ? static_cast<QWidget*>(&box) : &plain)->show();
        Edit* edit = field == "box" ? static_cast<Edit*>(box.edit()) : &plain;
        // The lambda reads the value from whichever widget this row uses.
        auto storedValue = [&] { return field == "box" ? box.value() : plain.value(); };

        touch(edit);
        QVERIFY(gpNumPad->isVisible());
        QCOMPARE(gpNumPad->rangeText(), QString("%1 - %2").arg(min).arg(max));
        // With a range shown the number pad is 270 high; without one it is 230, as the next test
        // checks.
        QCOMPARE(gpNumPad->height(), 270);
        for (const QChar d : digits)
            keypadDigit(d.digitValue());
        QCOMPARE(edit->text(), whileTyping);
        // Read before the confirm, the value is already within the range.
        QVERIFY(storedValue() >= min && storedValue() <= max);
        touch(gpNumPad->confirmKey());
        QCOMPARE(edit->text(), confirmed);
        QCOMPARE(storedValue(), stored);
    }

    // Another field taking the keypad ends the first one's entry.
    void otherFieldEndsTheEntry()
    {
        Edit first(1, root, 1), second(1, root, 1);
        first.setGeometry(100, 100, 200, 50);
        second.setGeometry(100, 500, 200, 50);
        first.setRange(0, 255);
        first.show();
        second.show();
        touch(&first);
        keypadDigit(3);
        keypadDigit(0);
        keypadDigit(0);
        QCOMPARE(first.text(), QString("300"));
        // Touching another field ends the first entry as a confirm would, so "300" is clamped to
        // "255"; the pad then shows the second field's empty range at the shorter height.
        touch(&second);
        QCOMPARE(first.text(), QString("255"));
        QCOMPARE(gpNumPad->rangeText(), QString()); // the second field has no range
        QCOMPARE(gpNumPad->height(), 230);
    }

    // Confirming an entry with no digits keeps the stored 42, writes it back into the emptied text
    // and still emits valueChanged once.
    void confirmWithoutDigitKeepsValue()
    {
        EditBox box(1, 100, root, "Area");
        box.move(100, 100);
        box.show();
        box.setValue(42);
        QSignalSpy changed(&box, &EditBox::valueChanged);
        touch(box.edit());
        QCOMPARE(box.edit()->text(), QString());
        touch(gpNumPad->confirmKey());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 42);
        QCOMPARE(box.edit()->text(), QString("42"));
    }

    void valueBoxClampsWithAndWithoutZero_data()
    {
        QTest::addColumn<bool>("use0");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("result");
        // With use0 the box accepts 0 below its minimum 30, and stepping from 0 in either
        // direction jumps to 30. Without use0, setting 0 clamps to 30. Steps at the bounds stay
        // put, and setting 10000 clamps to 9999.
        QTest::newRow("use0 keeps 0") << true << 30 << "set0" << 0;
        QTest::newRow("without use0 0 clamps") << false << 30 << "set0" << 30;
        QTest::newRow("sub at minimum") << true << 30 << "sub1" << 30;
        QTest::newRow("sub at 0") << true << 0 << "sub1" << 30;
        QTest::newRow("add at 0") << true << 0 << "add1" << 30;
        QTest::newRow("add five at max") << false << 9999 << "add5" << 9999;
        QTest::newRow("sub five") << false << 100 << "sub5" << 95;
        QTest::newRow("above max") << false << 30 << "set10000" << 9999;
    }
    void valueBoxClampsWithAndWithoutZero()
    {
        QFETCH(bool, use0);
        QFETCH(int, start);
        QFETCH(QString, op);
        QFETCH(int, result);
        EditBox box(30, 9999, root, "Delay");
        box.setUse0(use0);
        box.setInputValue(start);
        // The spy is created after setInputValue, so only the emission of the operation under test
        // is counted.
        QSignalSpy changed(&box, &EditBox::valueChanged);
        if (op == "sub1")
            box.SubOne();
        else if (op == "add1")
            box.AddOne();
        else if (op == "add5")
            box.AddFive();
        else if (op == "sub5")
            box.SubFive();
        else
            box.setValue(op.mid(3).toInt());
        QCOMPARE(box.value(), result);
        QCOMPARE(changed.size(), 1); // emitted whether the value changed or not
        QCOMPARE(changed.at(0).at(0).toInt(), result);
    }

    void scaledDisplay_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");
        // This box shows its value divided by ten with trailing zeros dropped: 123 shows "12.3",
        // 100 shows "10" and 5 shows "0.5". The four step buttons are labelled in the same shown
        // units.
        QTest::newRow("123") << 123 << "12.3";
        QTest::newRow("100") << 100 << "10";
        QTest::newRow("5") << 5 << "0.5";
    }
    void scaledDisplay()
    {
        QFETCH(int, value);
        QFETCH(QString, shown);
        EditBox box(0, 1000, root, "Time", "s", 2, 10);
        box.setValue(value);
        QCOMPARE(box.edit()->text(), shown);
        QCOMPARE(box.stepButton(0)->text(), QString("- 0.5"));
        QCOMPARE(box.stepButton(1)->text(), QString("- 0.1"));
        QCOMPARE(box.stepButton(2)->text(), QString("+ 0.1"));
        QCOMPARE(box.stepButton(3)->text(), QString("+ 0.5"));
    }

    void stepButtonsRepeat()
    {
        EditBox box(0, 10, root, "Count");
        // Every step button auto-repeats after 300 ms at 50 ms intervals.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(box.stepButton(i)->autoRepeat());
            QCOMPARE(box.stepButton(i)->autoRepeatDelay(), 300);
            QCOMPARE(box.stepButton(i)->autoRepeatInterval(), 50);
        }
        box.show();
        // Button index 2 steps up by one, and a single short touch must count only once: 0 becomes
        // 1.
        touch(box.stepButton(2));
        QCOMPARE(box.value(), 1);
    }

    void padPlacement_data()
    {
        QTest::addColumn<QRect>("edit");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QPoint>("pad");
        // The pad opens under the field with a 5 pixel gap, 100 + 50 + 5 = 155. Near the bottom it
        // opens above the field. Near the right edge its x moves in to 1920 - 427 for the number
        // pad or 1920 - 785 for the keyboard pad. The last row expects y = 755 - 295 - 45 = 415.
        QTest::newRow("below") << QRect(100, 100, 150, 50) << 0 << QPoint(100, 155);
        QTest::newRow("above near bottom") << QRect(100, 800, 150, 50) << 0 << QPoint(100, 580);
        QTest::newRow("right aligned") << QRect(1800, 100, 100, 50) << 0 << QPoint(1920 - 427, 155);
        QTest::newRow("keyboard right aligned") << QRect(1700, 100, 100, 50) << 6 << QPoint(1920 - 785, 155);
        QTest::newRow("keyboard above") << QRect(10, 700, 100, 50) << 6 << QPoint(10, 755 - 295 - 45);
    }
    void padPlacement()
    {
        QFETCH(QRect, edit);
        QFETCH(int, flags);
        QFETCH(QPoint, pad);
        Edit e(flags, root);
        e.setGeometry(edit);
        e.show();
        touch(&e);
        // Flags 6 include the Edit::Keyboard bit and open the character pad; flags 0 open the
        // number pad.
        QWidget* shown = (flags & Edit::Keyboard) ? static_cast<QWidget*>(gpNumCharPad) : gpNumPad;
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->parentWidget(), root);
        QCOMPARE(shown->pos(), pad);
    }

    // A field that names the controls it is used with keeps them in sight:
    // where its pad would hide one, the pad takes the nearest place that
    // hides neither them nor the field; otherwise it opens where it would.
    void padKeepsNamedControlsClear_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<bool>("moved");
        QTest::newRow("below the field") << QRect(100, 160, 150, 60) << true;
        QTest::newRow("beside the pad's place") << QRect(300, 100, 150, 50) << false;
    }
    void padKeepsNamedControlsClear()
    {
        QFETCH(QRect, control);
        QFETCH(bool, moved);
        Edit e(6, root);
        e.setGeometry(100, 100, 150, 50);
        QPushButton button("Restore", root);
        button.setGeometry(control);
        e.setPadKeepsClear({&button});
        e.show();
        button.show();
        touch(&e);
        QVERIFY(gpNumCharPad->isVisible());
        const QRect pad = gpNumCharPad->geometry();
        QVERIFY(!pad.intersects(button.geometry()));
        QVERIFY(!pad.intersects(e.geometry()));
        // Wherever the pad moves, it must stay wholly inside the root screen.
        QVERIFY(root->rect().contains(pad));
        QCOMPARE(pad.topLeft() != QPoint(100, 155), moved);
    }

    // A pad opened from a dialog covers none of the dialog's buttons: it goes
    // above the field when that is free, else outside the dialog.
    void padInDialogAvoidsButtons_data()
    {
        QTest::addColumn<QRect>("button");
        QTest::addColumn<bool>("inside");
        QTest::newRow("button below, room above") << QRect(50, 520, 200, 60) << true;
        QTest::newRow("buttons below and above") << QRect(50, 150, 200, 60) << false;
    }
    void padInDialogAvoidsButtons()
    {
        QFETCH(QRect, button);
        QFETCH(bool, inside);
        QDialog dialog(root);
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
        dialog.setGeometry(600, 200, 700, 600);
        Edit e(1, &dialog, 1);
        e.setGeometry(50, 300, 200, 50);
        QPushButton below("Below", &dialog), other("Other", &dialog);
        below.setGeometry(50, 380, 200, 60);
        other.setGeometry(button);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        touch(&e);
        QVERIFY(gpNumPad->isVisible());
        // Geometry is compared in global coordinates because the pad may be a top-level window
        // rather than a child.
        const QRect pad(gpNumPad->mapToGlobal(QPoint(0, 0)), gpNumPad->size());
        for (QWidget* b : {&below, &other})
            QVERIFY(!pad.intersects(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
        // In both rows the pad's parent is the dialog; isWindow tells whether it left the dialog's
        // area.
        QCOMPARE(gpNumPad->parentWidget(), &dialog);
        QCOMPARE(gpNumPad->isWindow(), !inside);
        if (!inside)
            QVERIFY(!QRect(dialog.mapToGlobal(QPoint(0, 0)), dialog.size()).intersects(pad));
        QVERIFY(QRect(0, 0, 1920, 1080).contains(pad));
        keypadDigit(4);
        QCOMPARE(e.text(), QString("4"));
        // Back in a plain screen the pad is a child of it again.
        Edit plain(1, root, 1);
        plain.setGeometry(100, 100, 200, 50);
        plain.show();
        touch(&plain);
        QCOMPARE(gpNumPad->parentWidget(), root);
        QVERIFY(!gpNumPad->isWindow());
    }

    void padOfInnerEditOpensInGrandparent()
    {
        EditBox box(0, 100, root, "Inner");
        box.move(300, 400);
        box.show();
        touch(box.edit());
        QVERIFY(gpNumPad->isVisible());
        QCOMPARE(gpNumPad->parentWidget(), root);
        const QRect g = box.edit()->geometry();
        // The inner edit's pad opens in the box's parent: x is the box's 300 plus the edit's x,
        // and y is 400 plus the edit's bottom plus 1 plus the 5 pixel gap, since QRect::bottom is
        // one less than the lower edge.
        QCOMPARE(gpNumPad->pos(), QPoint(300 + g.x(), 400 + g.bottom() + 1 + 5));
    }

    // The container is smaller than the pad, so the pad is pulled back to the container's top left
    // corner.
    void padStaysOnScreenInSmallContainer()
    {
        QWidget small(root);
        small.setGeometry(0, 0, 300, 120);
        small.show();
        Edit e(0, &small);
        e.setGeometry(10, 10, 100, 40);
        e.show();
        touch(&e);
        QVERIFY(gpNumPad->isVisible());
        QCOMPARE(gpNumPad->pos(), QPoint(0, 0));
    }

    void passwordFieldNeverKeepsText()
    {
        Edit pw(5, root);
        pw.setEchoMode(QLineEdit::Password);
        pw.setGeometry(100, 100, 200, 50);
        pw.show();
        pw.setText("1234");
        // Touching a password field clears its text and shows the placeholder; the field gets no
        // keyboard focus but does become the keypad target, and digits still reach it.
        touch(&pw);
        QCOMPARE(pw.text(), QString());
        QCOMPARE(pw.placeholderText(), QString("Password:"));
        QVERIFY(!pw.hasFocus());
        QCOMPARE(KeypadTarget::get(), &pw);
        QVERIFY(gpNumPad->isVisible());
        keypadDigit(9);
        QCOMPARE(pw.text(), QString("9"));
    }

    void destroyedTargetIsForgotten_data()
    {
        QTest::addColumn<bool>("withMainWindow");
        QTest::newRow("main window") << true;
        QTest::newRow("no main window") << false;
    }
    void destroyedTargetIsForgotten()
    {
        QFETCH(bool, withMainWindow);
        // The second row runs with no main window set, to check that forgetting the target does
        // not depend on gpWin.
        if (!withMainWindow)
            gpWin = nullptr;
        auto* e = new Edit(0, root);
        e->setGeometry(100, 100, 200, 50);
        e->show();
        touch(e);
        QCOMPARE(KeypadTarget::get(), e);
        delete e;
        // Deleting the field clears KeypadTarget while the pads stay up; the following presses on
        // digit, backspace, character and confirm keys must have no field to act on and must not
        // bring a target back.
        QVERIFY(!KeypadTarget::get());
        // The keypad is still up; its keys must not reach the dead field.
        touch(gpNumPad->digitKey(0));
        touch(gpNumPad->backspaceKey());
        touch(gpNumCharPad->charKey(12));
        touch(gpNumPad->confirmKey());
        QVERIFY(!KeypadTarget::get());
    }

    void padDestroyedWithItsScreenIsRebuilt()
    {
        auto* page = new QWidget(root);
        page->setGeometry(0, 0, 1920, 1080);
        page->show();
        auto* e = new Edit(0, page);
        e->setGeometry(100, 100, 200, 50);
        e->show();
        touch(e);
        QVERIFY(gpNumPad->parentWidget() == page);
        delete page;
        // The pad was a child of the page, so deleting the page destroys it, and gpNumPad must
        // read as null afterwards rather than keep a dangling pointer.
        QVERIFY(!gpNumPad);

        Edit next(0, root);
        next.setGeometry(100, 300, 200, 50);
        next.show();
        // The next touch must build a fresh pad on root, and typing into it must work as before.
        touch(&next);
        QVERIFY(gpNumPad && gpNumPad->isVisible());
        keypadDigit(4);
        QCOMPARE(next.text(), QString("4"));
    }

    void returnKeyOpensOrConfirms()
    {
        Edit e(0, root);
        e.setGeometry(100, 100, 200, 50);
        e.show();
        e.setFocus();
        QTRY_VERIFY(e.hasFocus());
        QVERIFY(!gpNumPad->isVisible());
        // Return on a field with focus and no pad open opens the pad; a second Return confirms,
        // closes the pad and drops the field's focus.
        QTest::keyClick(&e, Qt::Key_Return);
        QVERIFY(gpNumPad->isVisible());
        QTest::keyClick(&e, Qt::Key_Return);
        QVERIFY(!gpNumPad->isVisible());
        QVERIFY(!e.hasFocus());
    }

    void readOnlyFieldOpensNoPad()
    {
        Edit e(0, root);
        e.setGeometry(100, 100, 200, 50);
        e.setReadOnly(true);
        e.setText("7");
        e.show();
        // A read-only field opens no pad and keeps its text.
        touch(&e);
        QVERIFY(!gpNumPad->isVisible());
        QCOMPARE(e.text(), QString("7"));
    }

    void limitBoxTakesDigitsAndClampsOnLeave()
    {
        EditTempBox box(0, 1000, root, "Mould", "C");
        box.move(100, 100);
        box.show();
        touch(box.lowerEdit());
        QStringList shown;
        for (int d : {1, 2, 0, 0}) {
            keypadDigit(d);
            shown << box.lowerEdit()->text();
        }
        // The lower edit shows the digits as typed, beyond the 1000 maximum, until the entry is
        // confirmed, and only then is it clamped to 1000.
        QCOMPARE(shown, QStringList({"1", "12", "120", "1200"}));
        touch(gpNumPad->confirmKey());
        QCOMPARE(box.getMinValue(), 1000);
        QCOMPARE(box.lowerEdit()->text(), QString("1000"));

        box.setValueRange(800, 200);
        // CheckRange leaves a range with a lower limit above the upper limit as it was: 800 and
        // 200 stay as set.
        box.CheckRange();
        QCOMPARE(box.getMinValue(), 800);
        QCOMPARE(box.getMaxValue(), 200);
        box.setValue(500);
        // judgeValue is false for 500 against the inverted 800 to 200 range and true once the
        // range is 100 to 500, so the upper bound counts as inside.
        QVERIFY(!box.judgeValue());
        box.setValueRange(100, 500);
        QVERIFY(box.judgeValue());
    }

    void limitBoxOfTemperatureScreens()
    {
        // This constructor shows every value divided by ten: 255 shows "25.5", 1200 shows "120"
        // and 800 shows "80", and 800 lies within 255 to 1200.
        EditTempBox box(0, 3000, 0, 0, root, "T1", "C", 2, 10);
        box.setValueRange(255, 1200);
        box.setValue(800);
        QCOMPARE(box.lowerEdit()->text(), QString("25.5"));
        QCOMPARE(box.upperEdit()->text(), QString("120"));
        QCOMPARE(box.valueLabel()->text(), QString("80"));
        QVERIFY(box.judgeValue());
    }
};

QTEST_MAIN(TstFields)
#include "tst_fields.moc"
