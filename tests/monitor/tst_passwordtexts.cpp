// The login box in every language: a wrong entry is told whole, also where
// the text takes two lines (the field's hint holds one), and the caption
// keeps a gap before its field.
#include "edit.h"
#include "main.h"
#include "messagetable.h"
#include "panelstyle.h"
#include "passwordbox.h"
#include "shots.h"

#include <QtTest>

class TstPasswordTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fillMessageTable(); }
    void cleanup() { gLan = 1; }

    void wrongEntryToldWhole_data()
    {
        QTest::addColumn<int>("language");
        for (int lan = 0; lan < 4; ++lan)
            QTest::newRow(qPrintable(QString("language %1").arg(lan))) << lan;
    }
    void wrongEntryToldWhole()
    {
        QFETCH(int, language);
        gLan = language;
        PasswordBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.passwordEdit->setText("999");
        box.accept();
        const QString wrong = PanelStyle::message(Msg::ThePasswordIsWrong);
        // Every line of the text is shown: in the field's hint when it is
        // one line, painted under the field when more.
        const QString shown = box.passwordEdit->placeholderText().isEmpty() ? box.wrongNote
                                                                             : box.passwordEdit->placeholderText();
        QCOMPARE(shown, wrong);
        if (wrong.contains('\n'))
            QVERIFY(box.passwordEdit->placeholderText().isEmpty());
        panel::saveShot(&box, QString("password-wrong-lan%1").arg(language));
        // Typing takes the note away.
        box.passwordEdit->setText("1");
        QVERIFY(box.wrongNote.isEmpty());

        // The caption (yellow) ends at least 10 px before its field.
        const QImage shot = box.grab().toImage();
        int right = -1;
        for (int y = 75; y <= 114; ++y)
            for (int x = 0; x < box.passwordEdit->x(); ++x)
                if (shot.pixel(x, y) == qRgb(255, 255, 0))
                    right = qMax(right, x);
        QVERIFY(right > 0);
        QVERIFY2(right < box.passwordEdit->x() - 10, qPrintable(QString("%1 / %2").arg(right).arg(box.passwordEdit->x())));
    }
};

QTEST_MAIN(TstPasswordTexts)
#include "tst_passwordtexts.moc"
