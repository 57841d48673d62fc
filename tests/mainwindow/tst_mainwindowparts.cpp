// The main window on a 1920 x 1080 screen: the login keypad's place, the
// logout, and the lamp strip. (The login box, the button bar and the views
// are tested beside it, in tst_mainwindowlogin, tst_mainwindowcommands and
// tst_mainwindowviews: one program for all took longer than its limit on a
// busy machine.)
#include "mainwindowparts.h"
#include "combobox.h"
#include "keypadtarget.h"
#include "numcharinput.h"
#include "paragrouppanel.h"
#include "touchguard.h"


using namespace partsfixture;

class TstMainWindowParts : public QObject, PartsWindow {
    Q_OBJECT

private slots:
    void initTestCase() { startProcess(); }
    void init() { openFolder(); }
    void cleanup() { closeWindow(); }

    // The keyboard of the parameter group's name opens where it covers
    // neither the field nor the group's list, Backup, Restore and Delete:
    // they stay within reach while the name is typed. A picture of it
    // is left in <build>/screenshots for a person to look at.
    void groupNameKeyboardLeavesTheButtonsFree_data()
    {
        QTest::addColumn<int>("lan");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
        QTest::newRow("Traditional Chinese") << 2;
        QTest::newRow("Japanese") << 3;
    }
    void groupNameKeyboardLeavesTheButtonsFree()
    {
        QFETCH(int, lan);
        build(1, {}, lan);
        QCOMPARE(gLan, lan);
        WizardParaWidget* s = w->wizardParaWidget;
        w->SlotSystemPara();
        w->accessLevel = AccessLevel::Administrator;
        QVERIFY(s->isVisible());
        QTest::mouseClick(s->BtnToAdvance, Qt::LeftButton);
        QCOMPARE(s->curPage, 4);
        ParaGroupPanel* g = s->paraGroups;
        QVERIFY(g->BtnGroupBackup->isVisible());
        // The operator's touch: the field becomes the keys' target (what its
        // focus gives it) and its release opens the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT(TouchGuard::quiet(), 5000);
        KeypadTarget::set(g->EditGroupName);
        QTest::mouseClick(g->EditGroupName, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(gpNumCharPad->isVisible(), 5000);
        QCOMPARE(gpNumCharPad->parentWidget(), static_cast<QWidget*>(s));
        const QRect pad = gpNumCharPad->geometry();
        QVERIFY(s->rect().contains(pad));
        QVERIFY(!pad.intersects(g->EditGroupName->geometry()));
        QStringList covered;
        for (QWidget* c : {static_cast<QWidget*>(g->ComBoxParaGroup), static_cast<QWidget*>(g->BtnGroupBackup),
                           static_cast<QWidget*>(g->BtnGroupRestore), static_cast<QWidget*>(g->BtnGroupDelete)}) {
            QVERIFY(c->isVisible());
            if (pad.intersects(c->geometry()))
                covered << c->objectName();
        }
        QDir().mkpath(QStringLiteral(MP_BINARY_DIR "/screenshots"));
        QApplication::processEvents();
        QVERIFY(s->grab().save(QString(MP_BINARY_DIR "/screenshots/group-name-keyboard-%1.png").arg(lan)));
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(", ")));
        gpNumCharPad->hide();
    }

    // The keypad opened from the login box covers none of its buttons, stays
    // on the display, and its keys type and submit the entry.
    void loginKeypadLeavesButtonsFree_data()
    {
        QTest::addColumn<int>("lan");
        QTest::newRow("English") << 1;
        QTest::newRow("Japanese (wider field)") << 3;
    }
    void loginKeypadLeavesButtonsFree()
    {
        QFETCH(int, lan);
        build(1);
        const int oldLan = gLan;
        gLan = lan;
        PasswordBox* box = new PasswordBox(w);
        gLan = oldLan;
        box->setModal(true);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        w->accessLevel = AccessLevel::None;
        QTest::mouseClick(box->passwordEdit, Qt::LeftButton);
        QVERIFY(gpNumPad && gpNumPad->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(gpNumPad->window()));
        const QRect pad(gpNumPad->mapToGlobal(QPoint(0, 0)), gpNumPad->size());
        for (QWidget* b : {static_cast<QWidget*>(box->confirmButton), static_cast<QWidget*>(box->cancelButton)}) {
            const QRect button(b->mapToGlobal(QPoint(0, 0)), b->size());
            QVERIFY2(!pad.intersects(button), qPrintable(QString("pad %1,%2 %3x%4 covers a button at %5,%6")
                                                            .arg(pad.x()).arg(pad.y()).arg(pad.width())
                                                            .arg(pad.height()).arg(button.x()).arg(button.y())));
        }
        QVERIFY(QRect(0, 0, 1920, 1080).contains(pad));
        // The keys serve the field (their order is random for a password).
        for (const QChar d : QString("1234")) {
            for (int k = 0; k < 10; ++k)
                if (gpNumPad->digitKey(k)->text() == QString(d))
                    QTest::mouseClick(gpNumPad->digitKey(k), Qt::LeftButton);
        }
        QCOMPARE(box->passwordEdit->text(), QString("1234"));
        // The login box's own buttons still answer.
        QTest::mouseClick(box->cancelButton, Qt::LeftButton);
        QVERIFY(!box->isVisible());
        QVERIFY(!gpNumPad->isVisible());
        QCOMPARE(w->accessLevel, AccessLevel::None);
        delete box;
    }

    void logout()
    {
        build(1, [](WizardPara& p) { p.logoutTime = 60; });
        w->accessLevel = AccessLevel::Administrator;
        w->logoutTimer->start(1);
        QTRY_COMPARE(w->accessLevel, AccessLevel::None);
        QVERIFY(!w->logoutTimer->isActive());
    }

    // A touch on the lamp strip logs out at once.
    void stripLogsOut()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        w->accessLevel = AccessLevel::Administrator;
        IOStatusWidget* strip = w->ioStatusWidget;
        const int x = IOStatusWidget::textStart(false);
        QVERIFY(count(strip->grab().toImage(), QRect(x, 120, 150, 45), isGreen) > 50);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(1000, 100));
        QCOMPARE(w->accessLevel, AccessLevel::None);
        QVERIFY(count(strip->grab().toImage(), QRect(x, 120, 150, 45), isRed) > 50);
    }

    // ---- lamp strip ----

    void strip_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("eight lamps") << 0;
        QTest::newRow("twelve lamps") << 1;
    }
    void strip()
    {
        QFETCH(int, channels);
        build(1, [&](WizardPara& p) { p.isThimblePulse = channels; });
        IOStatusWidget* strip = w->ioStatusWidget;
        QCOMPARE(strip->geometry(), QRect(0, 1080 - 180, 1920, 180));
        // Inputs 0 and 2, outputs 1 and 6 on.
        setInputsAndOutputs(0b0101, 0b01000010);
        const QImage on = gpPixmapOUT[1]->toImage().scaled(80, 80);
        const QImage off = gpPixmapOUT[0]->toImage().scaled(80, 80);
        const QImage img = strip->grab().toImage();
        auto lampIs = [&](int k, const QImage& lamp) {
            const QPoint centre(IOStatusWidget::lampLeft(k) + 40, 180 - 85 + 40);
            return img.pixel(centre) == lamp.pixel(40, 40);
        };
        QVERIFY(on.pixel(40, 40) != off.pixel(40, 40));
        QVERIFY(lampIs(0, on) && lampIs(2, on));
        QVERIFY(lampIs(1, off) && lampIs(3, off));
        QVERIFY(lampIs(4 + 1, on) && lampIs(4 + 0, off));
        QCOMPARE(lampIs(4 + 6, on), channels == 1);
        // No lamp where a channel lamp would be.
        if (!channels) {
            const QRgb there = img.pixel(IOStatusWidget::lampLeft(10) + 40, 180 - 85 + 40);
            QVERIFY(there != on.pixel(40, 40) && there != off.pixel(40, 40));
        }
    }

    // The strip lies over the camera views and is repainted with each of
    // their frames; it is drawn anew only when what it shows changed (a
    // lamp here; the clock may move on by a second meanwhile).
    void stripDrawnOnChange()
    {
        build(1);
        IOStatusWidget* strip = w->ioStatusWidget;
        setInputsAndOutputs(0, 0);
        strip->grab();
        int drawn = strip->drawings();
        for (int i = 0; i < 20; ++i)
            strip->grab();
        QVERIFY(strip->drawings() - drawn <= 1);
        drawn = strip->drawings();
        setInputsAndOutputs(0, 0b10);
        const QImage img = strip->grab().toImage();
        QVERIFY(strip->drawings() > drawn);
        const QImage on = gpPixmapOUT[1]->toImage().scaled(80, 80);
        QCOMPARE(img.pixel(IOStatusWidget::lampLeft(4 + 1) + 40, 180 - 85 + 40), on.pixel(40, 40));
    }

    // The group caption and the login text move the clock line along.
    void stripTexts()
    {
        build(1, [](WizardPara& p) { p.isPswUsed = 1; });
        QDir().mkpath("paraGroup/mould-7");
        IOStatusWidget* strip = w->ioStatusWidget;
        strip->refreshGroups();
        const QStringList groups = strip->groups();
        QVERIFY(groups.contains("default") && groups.contains("mould-7"));
        gpWPara->paraGroupIndex = groups.indexOf("mould-7");
        const IOStatusWidget::State s = strip->currentState();
        QCOMPARE(s.group, QString("mould-7"));
        gpWPara->paraGroupIndex = groups.indexOf("default");
        QVERIFY(strip->currentState().group == "default");
        gpWPara->paraGroupIndex = 99;
        QVERIFY(strip->currentState().group.isEmpty());
        // The clock line: date, time and the cycle time with one decimal.
        w->cycleTime = 25;
        QImage img(1920, 180, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        IOStatusWidget::State state = strip->currentState();
        IOStatusWidget::paintStrip(p, 180, state);
        p.end();
        QVERIFY(count(img, QRect(767 + 150, 120, 400, 45), isGreen) > 100);
    }

    // Every language's strip texts stay whole and on the screen, in order,
    // with a group name of any length: the clock line is never pushed off.
    void stripTextsFit_data()
    {
        QTest::addColumn<int>("lan");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("passwords");
        const QString longName = "injection-mould-for-the-left-door-panel-of-line-seven";
        for (int lan = 0; lan < 4; ++lan)
            for (int channels = 0; channels < 2; ++channels) {
                const QByteArray row = QByteArray::number(lan) + (channels ? " twelve lamps" : " eight lamps");
                QTest::newRow(row + ", no group") << lan << channels << QString() << true;
                QTest::newRow(row + ", short group") << lan << channels << "mould-7" << true;
                QTest::newRow(row + ", long group") << lan << channels << longName << true;
                QTest::newRow(row + ", long group, no login") << lan << channels << longName << false;
            }
    }
    void stripTextsFit()
    {
        QFETCH(int, lan);
        QFETCH(int, channels);
        QFETCH(QString, group);
        QFETCH(bool, passwords);
        const int oldLan = gLan;
        gLan = lan;
        const QString caption = group.isEmpty() ? QString() : PanelStyle::message(Msg::ParameterGroupCaption) + group;
        const QString login = passwords ? PanelStyle::message(Msg::Unlogged) : QString();
        const QString clock = PanelStyle::message(Msg::CycleS).arg("2024-05-02 10.00.00").arg(12.5, 4, 'f', 1);
        const int left = IOStatusWidget::textStart(channels);
        const StripTexts::Layout l = StripTexts::place(PanelStyle::message(Msg::ParameterGroupCaption), group, login, clock, left, 1920);
        gLan = oldLan;

        QCOMPARE(l.clock.text, clock);
        QVERIFY(l.clock.pixelSize >= StripTexts::kSmallest);
        QVERIFY2(l.clock.x + l.clock.width <= 1920 - StripTexts::kMargin,
                 qPrintable(QString("clock ends at %1").arg(l.clock.x + l.clock.width)));
        QCOMPARE(l.login.text, login);
        if (passwords) {
            QCOMPARE(l.login.pixelSize, l.clock.pixelSize);
            QVERIFY(l.login.x + l.login.width < l.clock.x);
        }
        const int next = passwords ? l.login.x : l.clock.x;
        if (caption.isEmpty()) {
            QVERIFY(!l.group.shown());
            QCOMPARE(next, left);
        } else {
            // At least the start of the caption, legible, before the rest.
            QVERIFY(l.group.shown());
            QCOMPARE(l.group.x, left);
            QVERIFY(l.group.pixelSize >= StripTexts::kSmallest);
            QVERIFY(l.group.x + l.group.width < next);
            if (group == "mould-7") // a short name stays whole, if need be without its caption
                QVERIFY2(l.group.text == caption || l.group.text == group, qPrintable(l.group.text));
        }
        // Nothing shrinks while the line fits at full size.
        const int fullWidth = (caption.isEmpty() ? 0 : StripTexts::drawnWidth(caption, 45) + 45) +
                              (login.isEmpty() ? 0 : StripTexts::drawnWidth(login, 35) + 20) +
                              StripTexts::drawnWidth(clock, 35);
        if (fullWidth <= 1920 - StripTexts::kMargin - left) {
            QCOMPARE(l.clock.pixelSize, StripTexts::kLineSize);
            if (l.group.shown())
                QCOMPARE(l.group.pixelSize, StripTexts::kGroupSize);
        }
        for (const StripTexts::Piece* piece : {&l.group, &l.login, &l.clock})
            if (piece->shown())
                QCOMPARE(piece->width, StripTexts::drawnWidth(piece->text, piece->pixelSize));

        // Drawn: the clock's green reaches into its last tenth, and nothing
        // red (caption, logged-out text) lies inside the clock's box.
        IOStatusWidget::State state;
        state.channels = channels;
        state.group = group;
        state.passwords = passwords;
        state.now = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        state.cycleTime = 125;
        QImage img(1920, 180, QImage::Format_RGB32);
        img.fill(Qt::black);
        gLan = lan;
        {
            QPainter p(&img);
            IOStatusWidget::paintStrip(p, 180, state);
        }
        gLan = oldLan;
        const QRect clockBox(l.clock.x, 100, l.clock.width, 70);
        const QRect clockEnd(l.clock.x + l.clock.width * 9 / 10, 100, l.clock.width / 10 + 1, 70);
        QVERIFY(count(img, clockEnd, isGreen) > 0);
        QCOMPARE(count(img, clockBox, isRed), 0);
    }

    // Where the tiled views leave a cell empty (3, 5, 7 cameras), the
    // strip's texts keep to it: none of their pixels, and not the clock
    // line's box, lies on a camera's picture, in any language, with or
    // without the channel lamps, the login text and a group caption.
    void stripTextsClearOfTheViews_data()
    {
        QTest::addColumn<int>("cameras");
        QTest::addColumn<int>("lan");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("texts");
        for (int cameras : {3, 5, 7})
            for (int lan = 0; lan < 4; ++lan)
                for (int channels = 0; channels < 2; ++channels)
                    for (bool texts : {false, true})
                        QTest::newRow(qPrintable(QString("%1 cameras, %2, %3 lamps%4")
                                                     .arg(cameras)
                                                     .arg(lan)
                                                     .arg(channels ? 12 : 8)
                                                     .arg(texts ? ", group and login" : "")))
                            << cameras << lan << channels << texts;
    }
    void stripTextsClearOfTheViews()
    {
        QFETCH(int, cameras);
        QFETCH(int, lan);
        QFETCH(int, channels);
        QFETCH(bool, texts);
        const QSize screen(1920, 1080);
        const int top = screen.height() - IOStatusWidget::kHeight;
        IOStatusWidget::State state;
        state.channels = channels;
        state.group = texts ? QString("mould-7") : QString();
        state.passwords = texts;
        state.now = QDateTime(QDate(2024, 5, 2), QTime(10, 0));
        state.cycleTime = 125;
        state.freeCell = ViewLayout::freeCell(cameras, screen.width(), screen.height());
        QVERIFY(!state.freeCell.isNull());
        QVector<QRect> views;
        for (int i = 0; i < cameras; ++i)
            views << ViewLayout::tileRect(i, cameras, screen.width(), screen.height());

        const int oldLan = gLan;
        gLan = lan;
        const StripTexts::Layout l = IOStatusWidget::placeTexts(state, screen.width());
        const QString clock = PanelStyle::message(Msg::CycleS).arg("2024-05-02 10.00.00").arg(12.5, 4, 'f', 1);
        QImage img(screen.width(), IOStatusWidget::kHeight, QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            IOStatusWidget::paintStrip(p, IOStatusWidget::kHeight, state);
        }
        gLan = oldLan;

        // The clock line whole and the group's name whole, every text's box
        // (baseline 155 of the strip, 50 higher on the line above) inside
        // the free cell and on the screen.
        QCOMPARE(l.clock.text, clock);
        QCOMPARE(l.login.shown(), texts);
        QCOMPARE(l.group.shown(), texts);
        if (texts)
            QVERIFY2(l.group.text.endsWith("mould-7"), qPrintable(l.group.text));
        const QRect free = state.freeCell.intersected(QRect(QPoint(0, 0), screen));
        for (const StripTexts::Piece* piece : {&l.group, &l.login, &l.clock}) {
            if (!piece->shown())
                continue;
            const QFontMetrics m(PanelStyle::font(piece->pixelSize));
            const int baseline = top + 155 - 50 * piece->line;
            const QRect box(piece->x, baseline - m.ascent(), piece->width, m.ascent() + m.descent());
            QVERIFY2(free.contains(box), qPrintable(QString("\"%1\" at %2,%3 %4x%5 outside the free cell")
                                                        .arg(piece->text)
                                                        .arg(box.x())
                                                        .arg(box.y())
                                                        .arg(box.width())
                                                        .arg(box.height())));
            if (piece == &l.clock)
                QVERIFY(count(img, box.translated(0, -top), isGreen) > 50);
        }
        // Every pixel drawn outside the lamps (and the names under them).
        const int lamps = channels ? 12 : 8;
        int textPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) == qRgb(0, 0, 0))
                    continue;
                bool lamp = false;
                for (int k = 0; k < lamps && !lamp; ++k)
                    lamp = x >= IOStatusWidget::lampLeft(k) && x < IOStatusWidget::lampLeft(k) + 80;
                if (lamp)
                    continue;
                ++textPixels;
                for (const QRect& view : views)
                    if (view.contains(x, top + y))
                        QFAIL(qPrintable(QString("a text pixel at %1,%2 on the view at %3,%4")
                                             .arg(x)
                                             .arg(top + y)
                                             .arg(view.x())
                                             .arg(view.y())));
            }
        QVERIFY(textPixels > 0);
    }
};

QTEST_MAIN(TstMainWindowParts)
#include "tst_mainwindowparts.moc"
