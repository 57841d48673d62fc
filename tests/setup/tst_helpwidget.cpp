// The help viewer: which pictures are pages, paging with wrap-around, the
// alarm page, an empty folder, and the viewer opened from the main window's
// bar with its way back.
#include "panelfixture.h"
#include "colorbutton.h"
#include "helpwidget.h"
#include "indexbutton.h"
#include "warnbox.h"

#include <QImage>
#include <QtTest>

using namespace panel;

class TstHelpWidget : public QObject {
    Q_OBJECT
    QTemporaryDir* dir = nullptr;

    // A picture page whose top-left pixel tells which page it is.
    static void page(const QString& path, int tag, QSize size = QSize(40, 30))
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(tag, 255 - tag, 7));
        QVERIFY(img.save(path, "PNG"));
    }
    static int tagOf(const QByteArray& file) { return QImage::fromData(file).pixelColor(0, 0).red(); }
    // The tag of the page the viewer paints now.
    static int shownTag(HelpWidget& h)
    {
        const QImage shot = h.grab().toImage();
        return shot.pixelColor(100, 200).red();
    }
    void folder(const QString& name, const QStringList& files)
    {
        QDir().mkpath(name);
        int tag = 10;
        for (const QString& f : files) {
            if (f.endsWith(".txt", Qt::CaseInsensitive)) {
                QFile t(name + "/" + f);
                QVERIFY(t.open(QIODevice::WriteOnly));
                t.write("not a page");
            } else {
                page(name + "/" + f, tag, QSize(1920, 1080));
            }
            tag += 10;
        }
    }

private slots:
    void initTestCase()
    {
        initProcess();
        gShowW = 1920;
        gShowH = 1080;
    }
    void init()
    {
        dir = new QTemporaryDir;
        QVERIFY(dir->isValid());
        QDir::setCurrent(dir->path());
        gHelpC = 0;
        gLan = 1;
    }
    void cleanup()
    {
        QDir::setCurrent(QDir::tempPath());
        delete dir;
        dir = nullptr;
    }

    void pngInAnyCaseInNameOrder()
    {
        folder("help-en", {"c.png", "a.png", "d.txt", "b.PNG"});
        const QVector<QByteArray> pages = HelpWidget::loadPages("./help-en/");
        QCOMPARE(pages.size(), 3);
        QCOMPARE(tagOf(pages[0]), 20); // a.png
        QCOMPARE(tagOf(pages[1]), 40); // b.PNG
        QCOMPARE(tagOf(pages[2]), 10); // c.png
    }

    // A file named as a page that is no picture is not a page.
    void fileThatIsNoPictureIsNoPage()
    {
        folder("help-en", {"a.png", "b.png"});
        QFile broken("help-en/ab.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG but nothing more");
        broken.close();
        const QVector<QByteArray> pages = HelpWidget::loadPages("./help-en/");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(tagOf(pages[1]), 20); // b.png
    }

    // The pages are read when the viewer is built; only the page on screen is
    // held as a picture, from its paint until the viewer hides.
    void onlyThePageOnScreenIsAPicture()
    {
        folder("help-en", {"a.png", "b.png", "c.png"});
        HelpWidget h;
        QCOMPARE(h.picturesHeld(), 0);
        // Changes to the folder wait for the next start.
        QVERIFY(QDir("help-en").removeRecursively());
        h.show();
        QCOMPARE(shownTag(h), 10);
        QCOMPARE(h.picturesHeld(), 1);
        QTest::mouseClick(h.nextButton(), Qt::LeftButton);
        QCOMPARE(shownTag(h), 20);
        QCOMPARE(h.picturesHeld(), 1);
        h.hide();
        QCOMPARE(h.picturesHeld(), 0);
        h.show();
        QCOMPARE(shownTag(h), 20);
    }

    void folderOfTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("folder");
        QTest::newRow("simplified chinese") << 0 << "./help/";
        QTest::newRow("english") << 1 << "./help-en/";
        QTest::newRow("traditional chinese") << 2 << "./help-en/";
        QTest::newRow("japanese") << 3 << "./help-en/";
    }
    void folderOfTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, folder);
        this->folder("help", {"a.png"});
        this->folder("help-en", {"a.png", "b.png"});
        gLan = language;
        HelpWidget h;
        QCOMPARE(HelpWidget::folderFor(language), folder);
        QCOMPARE(h.pageCount(), language == 0 ? 1 : 2);
    }

    void nextAndPreviousWrapAround()
    {
        folder("help-en", {"a.png", "b.png", "c.png"});
        HelpWidget h;
        QCOMPARE(h.pageCount(), 3);
        QCOMPARE(shownTag(h), 10);
        QTest::mouseClick(h.nextButton(), Qt::LeftButton);
        QTest::mouseClick(h.nextButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 2);
        QCOMPARE(shownTag(h), 30);
        QTest::mouseClick(h.nextButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 0);
        QTest::mouseClick(h.previousButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 2);
        QCOMPARE(shownTag(h), 30);
    }

    void atMostFiftyPages()
    {
        QStringList files;
        for (int i = 0; i < 60; ++i)
            files << QString("p%1.png").arg(i, 2, 10, QChar('0'));
        QDir().mkpath("help-en");
        for (int i = 0; i < 60; ++i)
            page("help-en/" + files[i], i);
        HelpWidget h;
        QCOMPARE(h.pageCount(), 50);
        gHelpC = 49;
        h.SlotNext();
        QCOMPARE(gHelpC, 0);
    }

    void alarmIsTheSeventhPage()
    {
        folder("help-en", {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png", "8.png"});
        HelpWidget h;
        QTest::mouseClick(h.alarmButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 6);
        QCOMPARE(shownTag(h), 70);
    }

    void alarmOfAShortSeriesIsItsLastPage()
    {
        folder("help-en", {"a.png", "b.png", "c.png"});
        HelpWidget h;
        QTest::mouseClick(h.alarmButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 2);
        QCOMPARE(shownTag(h), 30);
        QTest::mouseClick(h.nextButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 0);
    }

    void noPagesNeitherCrashesNorPages()
    {
        QDir().mkpath("help-en");
        HelpWidget h;
        QCOMPARE(h.pageCount(), 0);
        gHelpC = 6; // left by the region editor
        h.SlotNext();
        h.SlotLast();
        h.SlotAlarm();
        QCOMPARE(gHelpC, 0);
        QCOMPARE(shownTag(h), 255); // a blank page
        QCOMPARE(h.grab().toImage().pixelColor(300, 67), QColor(Qt::gray));
    }

    void pageIndexOutsideTheSeriesIsBroughtBackOnShow()
    {
        folder("help-en", {"a.png", "b.png"});
        HelpWidget h;
        gHelpC = 6;
        h.show();
        QCOMPARE(gHelpC, 1);
        QCOMPARE(shownTag(h), 20);
    }

    // Found on the panel: the bar's Help opened an empty layer that took every
    // touch. Now it shows the build's pages and Return gives the panel back.
    void barHelpShowsPagesAndReturnGivesThePanelBack()
    {
        Folder work;
        QVERIFY(work.ok());
        FakeCamera::install(2);
        MoJuWizard* w = buildWindow();
        w->show();
        gpWarnBox->hide();
        HelpWidget* h = w->helpWidget;
        QVERIFY(h->pageCount() >= 7);
        QVERIFY(!h->isVisible());
        QTest::mouseClick(w->indexButton->btnHelp, Qt::LeftButton);
        QVERIFY(h->isVisible());
        QCOMPARE(h->geometry(), QRect(0, 0, gShowW, gShowH));
        QVERIFY(h->returnButton()->isVisible());
        QTest::mouseClick(h->nextButton(), Qt::LeftButton);
        QCOMPARE(gHelpC, 1);
        QTest::mouseClick(h->returnButton(), Qt::LeftButton);
        QVERIFY(!h->isVisible());
        QCOMPARE(w->childAt(gShowW / 2, gShowH / 2) == h, false);
        // Opened again, it shows the page last shown.
        w->SlotHelp();
        QVERIFY(h->isVisible());
        QCOMPARE(gHelpC, 1);
        destroyWindow(w);
    }
};

QTEST_MAIN(TstHelpWidget)
#include "tst_helpwidget.moc"
