/*
 * Tests the numeric keypad (gpNumPad) and the character keyboard (gpNumCharPad) by sending
 * simulated touches to Edit fields on a screen that is rebuilt for every test. Touching `field`
 * opens the keypad, touching `text` opens the keyboard, and a password-echo Edit opens the keypad
 * with its digits shuffled. KeypadTarget::get() reports which widget the pads currently type into,
 * and several tests check when a confirm keeps or clears it. init must run before each test,
 * because it creates both fields and activates the window, and cleanup tears the screen down.
 */
#include "widgettest.h"

#include <QDialog>
#include <QSet>

using namespace WidgetTest;

// The on-screen keypad and keyboard driven by touches.
class TstKeypad : public QObject, ScreenFixture {
    Q_OBJECT
    Edit* field = nullptr;
    Edit* text = nullptr;

    // Joins the captions of the keyboard's 37 character keys in index order, so one string
    // comparison checks a whole page; the expected strings in keyboardPages_data are 11 top-row
    // characters plus 26 others, which is 37.
    static QString keyboardCaptions()
    {
        QString s;
        for (int id = 0; id < 37; ++id)
            s += gpNumCharPad->charKey(id)->text();
        return s;
    }

private slots:
    void init()
    {
        setUpScreen();
        // Edit(0) is the field the tests expect to open the numeric keypad.
        field = new Edit(0, root);
        field->setGeometry(100, 100, 200, 50);
        // Edit(6) is the field the tests expect to open the character keyboard.
        text = new Edit(6, root);
        text->setGeometry(100, 300, 400, 50);
        // The window must be active, otherwise the touches and focus checks below would not reach
        // the fields.
        QVERIFY(showActive(root));
    }
    void cleanup()
    {
        tearDownScreen();
    }

    void randomDigitsAreAPermutation()
    {
        // All three checks together prove a permutation of 0..9: ten values, ten distinct,
        // smallest 0 and largest 9. Two hundred draws give many different shuffles a chance to
        // break this.
        for (int i = 0; i < 200; ++i) {
            const QVector<int> d = genRandomNumber();
            QCOMPARE(d.size(), 10);
            QCOMPARE(QSet<int>(d.begin(), d.end()).size(), 10);
            QCOMPARE(*std::min_element(d.begin(), d.end()), 0);
            QCOMPARE(*std::max_element(d.begin(), d.end()), 9);
        }
    }

    void keypadLayout()
    {
        touch(field);
        QCOMPARE(gpNumPad->size(), QSize(427, 230));
        for (int k = 0; k < 10; ++k) {
            // Four keys per row with a 106 px horizontal pitch and a 76 px vertical pitch. For
            // example, k = 5 is column 1, row 1, so it sits at (111, 81); k = 9 is column 1, row
            // 2, at (111, 157).
            QCOMPARE(gpNumPad->digitKey(k)->geometry(), QRect(5 + 106 * (k % 4), 5 + 76 * (k / 4), 100, 70));
            // Captions run 1..9 and then 0, so key 9 shows "0".
            QCOMPARE(gpNumPad->digitKey(k)->text(), QString::number((k + 1) % 10));
            // NoFocus keeps a key press from taking focus away from the field being edited.
            QCOMPARE(gpNumPad->digitKey(k)->focusPolicy(), Qt::NoFocus);
        }
        // Backspace and Confirm take columns 2 and 3 of the third row, next to key 9: x = 5 +
        // 106·2 = 217 and x = 5 + 106·3 = 323.
        QCOMPARE(gpNumPad->backspaceKey()->geometry(), QRect(217, 157, 100, 70));
        QCOMPARE(gpNumPad->confirmKey()->geometry(), QRect(323, 157, 100, 70));
        QCOMPARE(gpNumPad->backspaceKey()->text(), QString("BS"));
        QCOMPARE(gpNumPad->confirmKey()->text(), QString("Confirm"));
    }

    void passwordKeypadIsScrambledAndTypesWhatItShows()
    {
        // A password-echo Edit gets the shuffled keypad.
        Edit pw(5, root);
        pw.setEchoMode(QLineEdit::Password);
        pw.setGeometry(600, 100, 200, 50);
        pw.show();
        QSet<QString> orders;
        for (int round = 0; round < 5; ++round) {
            touch(&pw);
            QVERIFY(gpNumPad->isVisible());
            QString order;
            for (int k = 0; k < 10; ++k)
                order += gpNumPad->digitKey(k)->text();
            // Whatever the shuffle, the ten keys must still show ten different digits.
            QCOMPARE(QSet<QChar>(order.begin(), order.end()).size(), 10);
            orders << order;
            // Each key types the digit it shows.
            for (int k : {0, 5, 9}) {
                const QString before = pw.text();
                touch(gpNumPad->digitKey(k));
                // The typed character must match the key's caption, not its index, so a shuffled
                // key 0 might type "7".
                QCOMPARE(pw.text(), before + gpNumPad->digitKey(k)->text());
            }
            // Hiding the pad makes the next round's touch open it afresh.
            gpNumPad->hide();
        }
        // Across five openings the order must change at least once, so the shuffle is not fixed.
        QVERIFY(orders.size() > 1);

        // A plain field afterwards gets the standard order back.
        touch(field);
        for (int k = 0; k < 10; ++k)
            QCOMPARE(gpNumPad->digitKey(k)->text(), QString::number((k + 1) % 10));
    }

    void plainFieldEntry()
    {
        // The trace below shows that touching a field empties it and enters replace mode, the
        // first digit leaves replace mode, and backspacing down to empty enters it again.
        field->setText("999");
        touch(field);
        QCOMPARE(field->text(), QString());
        QVERIFY(gpNumPad->replaceMode());
        keypadDigit(4);
        keypadDigit(2);
        QCOMPARE(field->text(), QString("42"));
        QVERIFY(!gpNumPad->replaceMode());
        touch(gpNumPad->backspaceKey());
        QCOMPARE(field->text(), QString("4"));
        QVERIFY(!gpNumPad->replaceMode());
        touch(gpNumPad->backspaceKey());
        QCOMPARE(field->text(), QString());
        QVERIFY(gpNumPad->replaceMode());
        keypadDigit(5);
        QCOMPARE(field->text(), QString("5"));
    }

    void confirmReleasesTheField()
    {
        touch(field);
        QVERIFY(field->hasFocus());
        touch(gpNumPad->confirmKey());
        QVERIFY(!gpNumPad->isVisible());
        QVERIFY(!field->hasFocus());
        QVERIFY(!KeypadTarget::get());
    }

    // When a visible login box is registered in gpPasswordBox, Confirm emits chkpassword and
    // accepts the dialog instead of releasing the field.
    void confirmSubmitsVisibleLoginBox()
    {
        QDialog login(root);
        login.setGeometry(500, 500, 400, 300);
        gpPasswordBox = &login;
        gpNumPad->connectLoginBox();
        login.show();
        QSignalSpy accepted(&login, &QDialog::accepted);
        QSignalSpy asked(gpNumPad, &NumberInput::chkpassword);
        touch(field);
        touch(gpNumPad->confirmKey());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(accepted.size(), 1);
        QVERIFY(!gpNumPad->isVisible());
        QCOMPARE(KeypadTarget::get(), field); // the login, not the field, takes the confirm

        // A keypad built after the login box serves it the same way.
        delete gpNumPad;
        QVERIFY(!gpNumPad);
        // accept() hid the dialog, so it is shown again for the second half.
        login.show();
        touch(field);
        // Touching a field builds a new keypad when none exists.
        QVERIFY(gpNumPad);
        accepted.clear();
        touch(field);
        touch(gpNumPad->confirmKey());
        QCOMPARE(accepted.size(), 1);
    }

    void keyboardLayout()
    {
        touch(text);
        QVERIFY(gpNumCharPad->isVisible());
        QCOMPARE(gpNumCharPad->size(), QSize(785, 295));
        // Keys sit on a 70 px pitch: key 0 is at x = 10 and key 10 at x = 10 + 70·10 = 710. The
        // rows hold keys 0–10, 11–20, 21–29 and 30–36, starting at y = 10, 80, 150 and 220, and
        // rows 2 and 3 are indented to x = 42 and x = 62.
        QCOMPARE(gpNumCharPad->charKey(0)->geometry(), QRect(10, 10, 65, 65));
        QCOMPARE(gpNumCharPad->charKey(10)->geometry(), QRect(710, 10, 65, 65));
        QCOMPARE(gpNumCharPad->charKey(11)->geometry(), QRect(42, 80, 65, 65));
        QCOMPARE(gpNumCharPad->charKey(21)->geometry(), QRect(62, 150, 65, 65));
        // The bottom row starts after the Caps key at x = 106, so key 36, the seventh key in that
        // row, sits at 106 + 6·70 = 526.
        QCOMPARE(gpNumCharPad->charKey(36)->geometry(), QRect(106 + 6 * 70, 220, 65, 65));
        QCOMPARE(gpNumCharPad->pageKey()->geometry(), QRect(695, 150, 80, 65));
        QCOMPARE(gpNumCharPad->capsKey()->geometry(), QRect(10, 220, 80, 65));
        QCOMPARE(gpNumCharPad->backspaceKey()->geometry(), QRect(605, 220, 80, 65));
        QCOMPARE(gpNumCharPad->confirmKey()->geometry(), QRect(695, 220, 80, 65));
    }

    void keyboardPages_data()
    {
        QTest::addColumn<QString>("keys"); // p = page key, c = caps key
        QTest::addColumn<QString>("captions");
        QTest::addColumn<QString>("pageCaption");
        QTest::addColumn<QString>("capsCaption");
        const QString digits = "1234567890_";
        // The top 11 captions stay the same on every page. The page caption names the other page,
        // and the caps caption shows the current letter case.
        QTest::newRow("opening") << "" << digits + "qwertyuiopasdfghjklzxcvbnm" << "symbol" << "Lower";
        QTest::newRow("page") << "p" << digits + "-=[]\\;',./@#$%^?*()`~!{}:\"" << "letter" << "Lower";
        QTest::newRow("page twice") << "pp" << digits + "qwertyuiopasdfghjklzxcvbnm" << "symbol" << "Lower";
        QTest::newRow("caps") << "c" << digits + "QWERTYUIOPASDFGHJKLZXCVBNM" << "symbol" << "Upper";
        QTest::newRow("caps twice") << "cc" << digits + "qwertyuiopasdfghjklzxcvbnm" << "symbol" << "Lower";
        // Caps pressed on the symbol page switches to upper-case letters.
        QTest::newRow("page then caps") << "pc" << digits + "QWERTYUIOPASDFGHJKLZXCVBNM" << "symbol" << "Upper";
        // Page pressed after Caps goes to symbols and resets the caps caption to "Lower".
        QTest::newRow("caps then page") << "cp" << digits + "-=[]\\;',./@#$%^?*()`~!{}:\"" << "letter" << "Lower";
    }
    void keyboardPages()
    {
        QFETCH(QString, keys);
        QFETCH(QString, captions);
        QFETCH(QString, pageCaption);
        QFETCH(QString, capsCaption);
        touch(text);
        for (QChar k : keys)
            touch(k == 'p' ? gpNumCharPad->pageKey() : gpNumCharPad->capsKey());
        QCOMPARE(keyboardCaptions(), captions);
        QCOMPARE(gpNumCharPad->pageKey()->text(), pageCaption);
        QCOMPARE(gpNumCharPad->capsKey()->text(), capsCaption);
        // No key may be blank on any page.
        QVERIFY(!captions.contains(' '));
    }

    // The keyboard is closed while on the symbol page; when it reopens it must be back on
    // lower-case letters.
    void keyboardReopensOnLowerCase()
    {
        touch(text);
        touch(gpNumCharPad->pageKey());
        touch(gpNumCharPad->confirmKey());
        QVERIFY(!gpNumCharPad->isVisible());
        touch(text);
        QCOMPARE(gpNumCharPad->page(), NumCharInput::Lower);
        QCOMPARE(gpNumCharPad->charKey(11)->text(), QString("q"));
    }

    void keyboardTypesEveryPage()
    {
        touch(text);
        touch(gpNumCharPad->charKey(11)); // q
        touch(gpNumCharPad->capsKey());
        touch(gpNumCharPad->charKey(12)); // W
        touch(gpNumCharPad->pageKey());
        // On the symbol page key 21 follows the 11 top-row characters and the ten symbols
        // "-=[]\;',./", so it types "@". Key 10 types "_" on every page.
        touch(gpNumCharPad->charKey(21)); // @
        touch(gpNumCharPad->charKey(10)); // _
        QCOMPARE(text->text(), QString("qW@_"));
    }

    void keyboardBackspace()
    {
        touch(text);
        // Backspace on an empty field leaves it empty.
        touch(gpNumCharPad->backspaceKey());
        QCOMPARE(text->text(), QString());
        text->setText("abc");
        touch(gpNumCharPad->backspaceKey());
        QCOMPARE(text->text(), QString("ab"));
        QCOMPARE(text->cursorPosition(), 1);
    }

    // Unlike the keypad's Confirm, the keyboard's Confirm hides the keyboard but keeps both focus
    // and the target, so touching again reopens it.
    void keyboardConfirmKeepsFocus()
    {
        touch(text);
        touch(gpNumCharPad->confirmKey());
        QVERIFY(!gpNumCharPad->isVisible());
        QVERIFY(text->hasFocus());
        QCOMPARE(KeypadTarget::get(), text);
        touch(text);
        QVERIFY(gpNumCharPad->isVisible());
    }

    // Once focus is gone there is no target, and direct content calls on either pad must leave the
    // field's text untouched.
    void keyWithoutTargetDoesNothing()
    {
        touch(field);
        field->clearFocus();
        QVERIFY(!KeypadTarget::get());
        field->setText("12");
        gpNumPad->setContent(3);
        gpNumPad->eraseContent();
        gpNumCharPad->setContent(3);
        gpNumCharPad->eraseContent();
        QCOMPARE(field->text(), QString("12"));
    }
};

QTEST_MAIN(TstKeypad)
#include "tst_keypad.moc"
