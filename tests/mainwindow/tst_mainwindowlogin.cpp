// The main window's login box and access levels on a 1920 x 1080 screen: the
// codes and passwords, the one-time form, the field's hint, the checks the
// commands ask, and the keypad's confirm.
#include "mainwindowparts.h"

using namespace partsfixture;

// Runs the login tests; each test builds a fresh one-camera window and reaches the shared login
// box through gpPasswordBox.
class TstMainWindowLogin : public QObject, PartsWindow {
    Q_OBJECT

private slots:
    void initTestCase() { startProcess(); }
    void init() { openFolder(); }
    void cleanup() { closeWindow(); }

    // ---- access levels ----

    void credentials_data()
    {
        QTest::addColumn<int>("passwords");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("level");
        // Level 0 means refused, 1 operator and 2 administrator. The plain code works only with
        // passwords off, the dated code only for the current hour, and the operator password works
        // either way.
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
        w->accessLevel = AccessLevel::Operator;
        box->show();
        box->passwordEdit->setText(entry);
        box->accept();
        QCOMPARE(w->accessLevel, level);
        // A refusal keeps the box open, clears the field and shows the wrong-password hint; any
        // grant closes the box.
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
        w->accessLevel = AccessLevel::None;
        for (const auto& row : QList<QPair<QString, int>>{{"1234", 1}, {"6073", 0}, {"6073030507", 2}}) {
            dialog.show();
            // grantedLevel reads 0 at each show. The dialog reports its result there and never
            // changes w->accessLevel; the plain code grants 0 here.
            QCOMPARE(dialog.grantedLevel, 0);
            dialog.passwordEdit->setText(row.first);
            dialog.accept();
            QCOMPARE(dialog.grantedLevel, row.second);
            QCOMPARE(w->accessLevel, AccessLevel::None);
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
        // Typing clears the hint, and emptying the field restores the default prompt rather than
        // the error.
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
        w->accessLevel = AccessLevel::Operator;
        // A level already held is returned as it is; with None, the queued answer is used.
        QCOMPARE(w->CheckPassword(), 1);
        w->accessLevel = AccessLevel::None;
        answerLogin("1234");
        QCOMPARE(w->CheckPassword(), 1);
        // The administrator check asks again; a wrong entry and Cancel leave 0.
        answerLogin("77", true);
        QVERIFY(!w->CheckRoot());
        QCOMPARE(w->accessLevel, AccessLevel::None);
        answerLogin("6073030507");
        QVERIFY(w->CheckRoot());
        QCOMPARE(w->accessLevel, AccessLevel::Administrator);
        // Once the user is administrator, CheckRoot passes again with no answer queued.
        QVERIFY(w->CheckRoot());
    }

    // The keypad's confirm submits the login box.
    void keypadSubmits()
    {
        build(1);
        auto* box = static_cast<PasswordBox*>(gpPasswordBox);
        w->accessLevel = AccessLevel::None;
        box->show();
        box->passwordEdit->setText("1234");
        QVERIFY(gpNumPad);
        // The keypad's confirm key accepts the box the same way accept() does, which grants
        // Operator and closes the box.
        gpNumPad->confirmKey()->click();
        QCOMPARE(w->accessLevel, AccessLevel::Operator);
        QVERIFY(!box->isVisible());
    }
};

QTEST_MAIN(TstMainWindowLogin)
#include "tst_mainwindowlogin.moc"
