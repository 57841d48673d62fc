// The hardware description screen: rows read from "conf.txt", their colours,
// the camera count row, a missing file, and Confirm's way back.
#include "panelfixture.h"
#include "panelstyle.h"
#include "colorbutton.h"
#include "hardwareconfigurationwidget.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>

using namespace panel;

using Rows = QList<QPair<QString, QString>>;
// Needed so that Rows can be a QTest data column.
Q_DECLARE_METATYPE(Rows)

class TstHardwareScreen : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;

    // Writes conf.txt relative to the current directory, which init points at a fresh temporary
    // folder.
    static void conf(const QByteArray& text)
    {
        QFile f("conf.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Null when the grid position is empty or its widget is not a label.
    static QLabel* cell(HardwareConfigurationWidget& h, int row, int column)
    {
        QLayoutItem* item = h.grid()->itemAtPosition(row, column);
        return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    }

private slots:
    void initTestCase()
    {
        initProcess();
        gLan = 1;
    }
    void init()
    {
        dir = new QTemporaryDir;
        // Moving the current directory keeps each test's conf.txt apart; cleanup moves away again
        // before deleting the folder.
        QDir::setCurrent(dir->path());
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        delete dir;
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Rows>("rows");
        // Underscores become spaces, a line with one field gets an empty value, blank lines are
        // skipped and a third field is dropped.
        QTest::newRow("example") << QByteArray("Panel_model\tX_1\nSection\n\nA\tB\tC\nCount\t7\n")
                                 << Rows{{"Panel model", "X 1"}, {"Section", ""}, {"A", "B"}, {"Count", "7"}};
        // CRLF endings and UTF-8 text are read; in "x\t\ty" the empty second field is the value,
        // not "y".
        QTest::newRow("crlf and utf-8") << QByteArray("名称\t值\r\n\r\nx\t\ty\r\n")
                                        << Rows{{QString::fromUtf8("名称"), QString::fromUtf8("值")}, {"x", ""}};
        QTest::newRow("empty") << QByteArray() << Rows{};
    }
    void reading()
    {
        QFETCH(QByteArray, text);
        QFETCH(Rows, rows);
        conf(text);
        // The stale row checks that the list is replaced, not appended to.
        Rows got{{"stale", "row"}};
        HardwareConfigurationWidget::loadConfiguration(got);
        QCOMPARE(got, rows);
    }

    void rowsColoursAndCount()
    {
        // Two Count rows: only the last, row 4, shows the camera count.
        conf("Panel_model\tX_1\nSection\n\nA\tB\tC\nCount\t7\nCount\t9\n");
        numCamera = 3;
        HardwareConfigurationWidget h;
        QCOMPARE(h.size(), QSize(1500, 800));
        QCOMPARE(cell(h, 0, 0)->text(), QString("Panel model"));
        QCOMPARE(cell(h, 0, 1)->text(), QString("X 1"));
        // A row with a value is yellow; the section row, which has no value, is cyan.
        QCOMPARE(cell(h, 0, 0)->palette().color(QPalette::WindowText), QColor(Qt::yellow));
        QCOMPARE(cell(h, 1, 0)->palette().color(QPalette::WindowText), QColor(Qt::cyan));
        QCOMPARE(cell(h, 2, 1)->text(), QString("B"));
        // The count is filled in on show, from numCamera: 3 gives "3".
        h.show();
        QCOMPARE(h.countLabel(), cell(h, 4, 1));
        QCOMPARE(cell(h, 4, 1)->text(), QString("3"));
        QCOMPARE(cell(h, 3, 1)->text(), QString()); // the earlier Count row stays empty
        QVERIFY(h.grid()->indexOf(h.confirmButton()) >= 0);

        // The simulated cameras stand in: no camera is counted.
        struct Simulated : MoJuWizardBase {
            // Reports every camera as the simulated type, which the count skips.
            QString cameraTypeId(int) const override { return QStringLiteral("simulateCamera_IID"); }
        } simulated;
        MoJuWizardBase* saved = gpWin;
        gpWin = &simulated;
        h.hide();
        h.show();
        // Restored before the compare, because a failing QCOMPARE returns at once and would leave
        // gpWin pointing at a stack object.
        gpWin = saved;
        QCOMPARE(cell(h, 4, 1)->text(), QString("0"));
    }

    void missingFileLeavesOnlyConfirm()
    {
        // The fresh folder has no conf.txt, so the grid holds only the confirm button and there is
        // no count label.
        HardwareConfigurationWidget h;
        QCOMPARE(h.grid()->count(), 1);
        QVERIFY(!h.countLabel());
    }

    void onTheWindowConfirmGoesBack()
    {
        Folder work;
        QVERIFY(work.ok());
        conf("Count\t7\n");
        FakeCamera::install(2);
        MoJuWizard* w = buildWindow();
        w->show();
        gpWarnBox->hide();
        // The window made its screen before this file was there.
        auto* h = new HardwareConfigurationWidget(w);
        h->show();
        QCOMPARE(h->countLabel()->text(), QString::number(numCamera));
        // Confirm hides the screen and brings the wizard parameter screen back.
        QTest::mouseClick(h->confirmButton(), Qt::LeftButton);
        QVERIFY(!h->isVisible());
        QVERIFY(w->wizardParaWidget->isVisible());
        destroyWindow(w);
    }
};

QTEST_MAIN(TstHardwareScreen)
#include "tst_hardwarescreen.moc"
