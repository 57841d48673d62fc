// Every message of the real table, in each of the four languages, fits the
// warning box and the choice box at the size the box draws it: wrapped at
// words (between characters in Chinese and Japanese, never inside a katakana
// word nor leaving one character alone on the last line) and made smaller
// down to the smallest legible size, never cut off. The same holds for the
// captions, labels and legends of the screens that write a message into a
// box of fixed size.
#include "boxpainting.h"
#include "checkbox.h"
#include "colorbutton.h"
#include "editbox.h"
#include "main.h"
#include "messagetable.h"
#include "editip.h"
#include "fittedtextdelegate.h"
#include "histogram.h"
#include "ioboardnotice.h"
#include "iothread.h"
#include "panelstyle.h"
#include "recordpage.h"
#include "setuptexts.h"
#include "templatelegend.h"
#include "textfit.h"
#include "warnbox.h"
#include "wizardparawidget.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QtTest>
#include <functional>

// The font a screen writes a text in, fitted to its box.
using Fitter = std::function<QFont(const QString&)>;
Q_DECLARE_METATYPE(Fitter)

class TstBoxTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        fillMessageTable();
    }

    // The text areas as the boxes paint them (widgets/warnbox.cpp,
    // widgets/choosebox.cpp; both boxes are 750 x 370).
    void everyMessageFits_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("align");
        QTest::newRow("warning box") << WarnBox::textRect(QSize(750, 370)) << int(Qt::AlignCenter);
        QTest::newRow("choice box") << QRect(0, 0, 750, 370 / 2 - 50)
                                    << int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::AlignBottom);
    }
    void everyMessageFits()
    {
        QFETCH(QRect, area);
        QFETCH(int, align);
        const char* languages[] = {"Simplified Chinese", "English", "Traditional Chinese", "Japanese"};
        QStringList cut;
        int checked = 0;
        const auto check = [&](const QString& what, int lan, const QString& text) {
            ++checked;
            const int size = BoxPainting::fontSize(text, area, align);
            // As the box draws it: Japanese phrases held together, the lines
            // clear of the frame.
            if (size < BoxPainting::kSmallestSize ||
                !TextFit::fits(TextFit::joined(text), PanelStyle::font(size), BoxPainting::textArea(area),
                               align | Qt::TextWordWrap))
                cut << QString("%1 (%2) at %3 px: %4").arg(what, languages[lan]).arg(size).arg(text);
        };
        for (int i = 0; i < kLanStrSize; ++i)
            if (!gaLanStr[i].trimmed().isEmpty())
                check(QString("message %1").arg(i / 4), i % 4, gaLanStr[i]);
        QVERIFY(checked > 2000);
        // The boxes' texts that the setup screens and the IO board notice keep
        // beside the table, with their arguments as they come.
        const QList<QPair<SetupTexts::Text, QString>> setup{
            {SetupTexts::GroupNameNotAllowed, {}},
            {SetupTexts::FactoryGroupKept, {}},
            {SetupTexts::GroupInUseKept, {}},
            {SetupTexts::GroupCopyFailed, "cannot write paraGroup/mould-A/PARAM.db"},
            {SetupTexts::GroupNotRestorable, "paraGroup/mould-A/PARAM.db is missing"},
            {SetupTexts::ExportFailed, {}},
            {SetupTexts::ExportFailedCopyLeft, "2026-12-15_06.34.30"},
            {SetupTexts::UpdateFailed, {}},
            {SetupTexts::SimulatedCamerasKept, {}},
        };
        for (int lan = 0; lan < 4; ++lan) {
            gLan = lan;
            for (const auto& t : setup) {
                const QString text = SetupTexts::text(t.first);
                check(QString("setup text %1").arg(t.first), lan, t.second.isEmpty() ? text : text.arg(t.second));
            }
            for (int health : {int(IOThread::kBoardSilent), int(IOThread::kBoardIgnoresOutputs)})
                check(QString("IO board notice %1").arg(health), lan, IOBoardNotice::text(health));
        }
        gLan = 1;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // Every caption of the keys that show messages, in the four languages, fits
    // its key at the size the key draws it (keys: widgets/numberinput.cpp,
    // widgets/numcharinput.cpp, the boxes; bar buttons: monitor/indexbutton.cpp).
    void everyKeyCaptionFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("keyboard function keys") << QSize(80, 65) << 3 << QList<int>{441, 442, 158, 159, 157, 121};
        QTest::newRow("keypad keys") << QSize(100, 70) << 3 << QList<int>{157, 121};
        QTest::newRow("box buttons") << QSize(220, 100) << 3 << QList<int>{121, 122, 123, 124};
        QTest::newRow("button bar") << QSize(240, 83) << 4
                                    << QList<int>{126, 127, 136, 215, 129, 130, 541, 111, 132, 131, 579};
        // The system parameter screen (setup/wizardparawidget.cpp).
        QTest::newRow("parameter screen page bar") << QSize(210, 90) << 3 << QList<int>{215, 128, 262, 266, 205, 121};
        QTest::newRow("camera page buttons") << QSize(120, 60) << 3 << QList<int>{526, 500, 300, 299, 163};
        QTest::newRow("camera reassignment") << QSize(200, 55) << 3 << QList<int>{396};
        QTest::newRow("common page buttons") << QSize(150, 55) << 3 << QList<int>{172, 209};
        QTest::newRow("advanced page buttons") << QSize(150, 60) << 3 << QList<int>{401, 210, 458};
        QTest::newRow("advanced page side buttons") << QSize(150, 50) << 3 << QList<int>{171, 551, 615};
    }
    void everyKeyCaptionFits()
    {
        QFETCH(QSize, size);
        QFETCH(int, style);
        QFETCH(QList<int>, messages);
        const QRect area = ColorButton::captionArea(size);
        QStringList cut;
        for (int lan = 0; lan < 4; ++lan) {
            gLan = lan; // the style's size depends on the language
            for (int n : messages) {
                const QString text = gaLanStr[n * 4 + lan];
                QVERIFY2(!text.isEmpty(), qPrintable(QString("message %1 language %2 empty").arg(n).arg(lan)));
                const int pixels = ColorButton::fittedPixelSize(text, size, style);
                if (pixels < ColorButton::kSmallestCaption ||
                    !TextFit::fits(text, PanelStyle::font(pixels), area, ColorButton::kCaptionFlags))
                    cut << QString("message %1 language %2 at %3 px: %4").arg(n).arg(lan).arg(pixels).arg(text);
            }
        }
        gLan = 1;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The captions of the system parameter screen's edit boxes, in the four
    // languages, fit the caption place at the size the box writes them.
    void everyEditBoxCaptionFits()
    {
        const QList<int> captions{161, 162, 167, 22,  24,  164, 165, 241, 242, 364, 244, 575, 581, 336,
                                  168, 169, 166, 524, 213, 188, 181, 403, 243, 189, 185, 186, 187};
        const QRect area(0, 0, EditBox::kCaptionWidth, EditBox::kCaptionHeight);
        QStringList cut;
        for (int lan = 0; lan < 4; ++lan)
            for (int n : captions) {
                const QString text = gaLanStr[n * 4 + lan];
                const int pixels = EditBox::fittedCaptionSize(text);
                if (pixels < EditBox::kSmallestCaption ||
                    !TextFit::fits(text, PanelStyle::font(pixels), area, EditBox::kCaptionFlags))
                    cut << QString("message %1 language %2 at %3 px: %4").arg(n).arg(lan).arg(pixels).arg(text);
            }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The check boxes of the system parameter screen at their widths.
    void everyCheckBoxTextFits_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("messages");
        QTest::newRow("common page") << 440 << QList<int>{175, 174, 176, 177, 514, 170, 400};
        QTest::newRow("full rows") << 870
                                   << QList<int>{388, 337, 270, 271, 519, 200, 196, 197, 198, 179, 178, 192, 190, 202,
                                                 193, 513, 265, 195, 515, 562, 254, 272, 194, 341, 556, 457, 470, 558,
                                                 579};
        QTest::newRow("camera page left column") << 470 << QList<int>{199, 390, 391, 397};
        QTest::newRow("camera page right column") << 400 << QList<int>{520, 570, 582, 583};
        QTest::newRow("statistics") << 720 << QList<int>{554};
        QTest::newRow("test images") << 880 << QList<int>{201};
    }
    void everyCheckBoxTextFits()
    {
        QFETCH(int, width);
        QFETCH(QList<int>, messages);
        QStringList cut;
        for (int lan = 0; lan < 4; ++lan)
            for (int n : messages) {
                const QString text = gaLanStr[n * 4 + lan];
                const int pixels = CheckBox::fittedPixelSize(text, width);
                const int used = QFontMetrics(PanelStyle::font(pixels)).horizontalAdvance(text);
                if (pixels < CheckBox::kSmallestText || used > CheckBox::textRoom(width))
                    cut << QString("message %1 language %2 at %3 px: %4").arg(n).arg(lan).arg(pixels).arg(text);
            }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The boxes of fixed size that other screens write messages into, at the
    // size each screen writes them (texts that may arrive with a number are
    // checked with a wide one).
    void screenTextsFit_data()
    {
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<Fitter>("fit");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("smallest");
        const auto pixels = [](std::function<int(const QString&)> size) {
            return Fitter([size](const QString& t) { return PanelStyle::font(size(t)); });
        };
        // Address editors: the network dialog's server address, the card editor's.
        QTest::newRow("address editor title")
            << QList<int>{602, 330, 611, 612} << pixels(&EditIP::titlePixelSize)
            << QRect(0, 0, EditIP::kTitleWidth, EditIP::kTitleHeight) << int(EditIP::kTitleFlags)
            << EditIP::kSmallestTitle;
        // The statistics pages' hour charts.
        QTest::newRow("hour chart legend") << QList<int>{589, 590} << Fitter(&Histogram::legendFont)
                                           << Histogram::legendBox() << int(Histogram::kLegendFlags)
                                           << Histogram::kSmallestLegend;
        // The camera page's heading (numbers are checked as 8).
        QTest::newRow("camera page heading")
            << QList<int>{221} << pixels(&WizardParaWidget::cameraHeadingPixelSize)
            << WizardParaWidget::cameraHeadingBox() << int(WizardParaWidget::kHeadingFlags)
            << WizardParaWidget::kSmallestHeading;
        // The template view's kernel legend; the captions carry " :".
        QTest::newRow("template legend")
            << QList<int>{22, 24} << pixels(&TemplateLegend::pixelSize)
            << TemplateLegend::captionBox(0) << int(TemplateLegend::kFlags) << TemplateLegend::kSmallest;
        // The operation records' user column, in a row of the table's height.
        QTableView table;
        table.setFont(PanelStyle::font(RecordPage::kTextPixels));
        const QHeaderView* rows = table.verticalHeader();
        const QSize cell(RecordPage::kUserColumnWidth, qMax(rows->defaultSectionSize(), rows->minimumSectionSize()));
        QTest::newRow("operation records user column")
            << QList<int>{154, 155, 156} << pixels([cell](const QString& t) {
                   return FittedTextDelegate::pixelSize(t, cell, RecordPage::kTextPixels, RecordPage::kSmallestUserText);
               })
            << FittedTextDelegate::textBox(QRect(QPoint(0, 0), cell)) << int(FittedTextDelegate::kFlags)
            << RecordPage::kSmallestUserText;
    }
    void screenTextsFit()
    {
        QFETCH(QList<int>, messages);
        QFETCH(Fitter, fit);
        QFETCH(QRect, box);
        QFETCH(int, flags);
        QFETCH(int, smallest);
        QStringList cut;
        for (int lan = 0; lan < 4; ++lan) {
            gLan = lan;
            for (int n : messages) {
                const QString text = gaLanStr[n * 4 + lan];
                QVERIFY2(!text.isEmpty(), qPrintable(QString("message %1 language %2 empty").arg(n).arg(lan)));
                QString shown = text.contains("%1") ? text.arg(8) : text;
                if (QTest::currentDataTag() == QByteArray("template legend"))
                    shown = TemplateLegend::caption(static_cast<Msg>(n));
                const QFont font = fit(shown);
                if (QFontInfo(font).pixelSize() < smallest || !TextFit::fits(shown, font, box, flags))
                    cut << QString("message %1 language %2 at %3 px: %4")
                               .arg(n).arg(lan).arg(QFontInfo(font).pixelSize()).arg(text);
            }
        }
        gLan = 1;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    }

    // The layout the fit relies on: a katakana word, a Japanese phrase broken
    // or a lone last character of a paragraph is a bad break, a break
    // between phrases is not.
    void japaneseBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("fits");
        QTest::newRow("katakana word broken") << QString("シャットダウン") << 6 * 20 << false;
        QTest::newRow("katakana word whole") << QString("シャットダウン") << 7 * 20 + 2 << true;
        QTest::newRow("lone question mark line") << QString("設定を保存しますか？") << 8 * 20 + 2 << false;
        QTest::newRow("phrase broken") << QString("設定を保存しますか？") << 6 * 20 + 2 << false;
        QTest::newRow("between phrases") << TextFit::joined("設定を保存しますか？") << 7 * 20 + 2 << true;
        QTest::newRow("lone character ending a paragraph")
            << QString("接続が切れました（応答なし）。\nボードを確認してください！") << 13 * 20 + 2 << false;
        QTest::newRow("phrases held, first paragraph")
            << TextFit::joined("接続が切れました（応答なし）。\nボードを確認してください！") << 13 * 20 + 2 << true;
    }
    void japaneseBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, fits);
        const QFont font = PanelStyle::font(20);
        const QRect box(0, 0, width, 200);
        QCOMPARE(TextFit::fits(text, font, box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), fits);
    }

    // Drawn as the boxes draw them (joined), the phrases the operator reads
    // as one stay on one line at every width they fit, and no line is a
    // phrase's tail ("し）。", "した。").
    void japanesePhrasesStayWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("phrases");
        gLan = 3;
        QTest::newRow("IO board lost") << IOBoardNotice::text(IOThread::kBoardSilent)
                                       << QStringList{"IOボードとの", "切れました", "（応答なし）。", "確認してください！"};
        QTest::newRow("export failed") << SetupTexts::text(SetupTexts::ExportFailed)
                                       << QStringList{"失敗しました。", "削除しました。", "変わっていません。"};
        QTest::newRow("update failed") << SetupTexts::text(SetupTexts::UpdateFailed)
                                       << QStringList{"更新できませんでした。", "コピーできません。"};
        gLan = 1;
    }
    void japanesePhrasesStayWhole()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, phrases);
        const QFont font = PanelStyle::font(40);
        const QFontMetrics metrics(font);
        for (int width = 200; width <= 730; width += 10) {
            QStringList lines = TextFit::lines(TextFit::joined(text), font, width, true);
            for (QString& l : lines)
                l = l.remove(QChar(0x2060)).trimmed();
            for (const QString& phrase : phrases) {
                if (metrics.horizontalAdvance(phrase) > width)
                    continue;
                bool whole = false;
                for (const QString& l : lines)
                    whole = whole || l.contains(phrase);
                QVERIFY2(whole, qPrintable(QString("%1 px: %2 broken in %3").arg(width).arg(phrase, lines.join(" | "))));
            }
        }
    }

    // A text the box wraps never touches the frame: its lines keep 20 px
    // from the sides and 10 px from the top; in the warning box they end
    // above its button.
    void boxTextKeepsClearOfTheFrame_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::newRow("warning box") << WarnBox::textRect(QSize(750, 370));
        QTest::newRow("choice box") << QRect(0, 0, 750, 370 / 2 - 50);
    }
    void boxTextKeepsClearOfTheFrame()
    {
        QFETCH(QRect, area);
        const QRect inner = BoxPainting::textArea(area);
        QVERIFY(inner.left() >= area.left() + 20);
        QVERIFY(inner.right() <= area.right() - 20);
        QVERIFY(inner.top() >= 10);
        WarnBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY(WarnBox::textRect(box.size()).bottom() + 10 <= box.confirmButton()->geometry().top());
        box.hide();
        gLan = 3;
        const QString text = SetupTexts::text(SetupTexts::ExportFailed);
        gLan = 1;
        const int size = BoxPainting::fontSize(text, area, Qt::AlignCenter);
        const QRect used = QFontMetrics(PanelStyle::font(size))
                               .boundingRect(inner, Qt::AlignCenter | Qt::TextWordWrap, TextFit::joined(text));
        QVERIFY2(inner.contains(used), qPrintable(QString("%1 px").arg(size)));
    }

    // Pictures of the warning boxes whose texts changed, in the four
    // languages, for a person to look at (<build>/screenshots; run under
    // Xvfb at 1920x1080 to see them as the panel does). The check only makes
    // sure the text was painted inside the frame.
    void changedBoxesPictured()
    {
        QDir().mkpath(QStringLiteral(MP_BINARY_DIR "/screenshots"));
        const char* codes[] = {"zh", "en", "tw", "ja"};
        for (int lan = 0; lan < 4; ++lan) {
            gLan = lan;
            const QList<QPair<QString, QString>> boxes{
                {"update-failed", SetupTexts::text(SetupTexts::UpdateFailed)},
                {"export-failed", SetupTexts::text(SetupTexts::ExportFailed)},
                {"export-failed-copy-left", SetupTexts::text(SetupTexts::ExportFailedCopyLeft).arg("2026-12-15_06.34.30")},
                {"io-board-lost", IOBoardNotice::text(IOThread::kBoardSilent)},
                {"no-region-to-judge", PanelStyle::message(Msg::CameraStageNoRegionToJudgeThe).arg(1).arg(2)},
                {"factory-missing", PanelStyle::message(Msg::TheFactorySetIsMissingNothingWas)},
                {"factory-not-copied", PanelStyle::message(Msg::TheFactorySetCouldNotBeCopied)},
                {"save-failed", PanelStyle::message(Msg::SavingTheSystemParametersFailedNothingWas)},
                {"no-update-server", PanelStyle::message(Msg::NoUpdateServerIsSetWriteIts)},
            };
            for (const auto& b : boxes) {
                WarnBox box;
                box.setText(b.second);
                box.show();
                QVERIFY(QTest::qWaitForWindowExposed(&box));
                const QImage image = box.grab().toImage();
                QVERIFY(image.save(QString(MP_BINARY_DIR "/screenshots/box-%1-%2.png").arg(b.first, codes[lan])));
                // Red text inside, nothing red on the frame's rim.
                bool red = false, rimRed = false;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        const bool isRed = c.red() > 200 && c.green() < 80 && c.blue() < 80;
                        red = red || isRed;
                        if (isRed && (x < 12 || y < 12 || x >= image.width() - 12))
                            rimRed = true;
                    }
                // Nothing red within 12 px of the frame or on the button.
                const QRect button = box.confirmButton()->geometry();
                for (int y = 0; y < image.height() && !rimRed; ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        if (c.red() > 200 && c.green() < 80 && c.blue() < 80 && button.contains(x, y))
                            rimRed = true;
                    }
                QVERIFY2(red && !rimRed, qPrintable(b.first + " " + codes[lan]));
                box.hide();
            }
        }
        gLan = 1;
    }
};

QTEST_MAIN(TstBoxTexts)
#include "tst_boxtexts.moc"
