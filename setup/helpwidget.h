#pragma once
// The help viewer: the help pictures of the working folder, one at a time,
// over the whole display, with Previous, Next, Alarm and Return in a grey
// band at the top left. Made once, hidden, by the main window; the pages are
// read then ("./help/" in Simplified Chinese, "./help-en/" in every other
// language: readable "*.png" in any letter case, in plain file-name order, at
// most 50). The page shown is gHelpC, kept while the viewer is hidden.
//
// Without any page the viewer paints a blank page and the paging buttons do
// nothing; the page index is always kept inside the pages there are, so the
// Alarm page of a short series is its last page.
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

class ColorButton;

class HelpWidget : public QWidget {
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent = nullptr);

    static constexpr int kMaxPages = 50;
    static constexpr int kAlarmPage = 6;

    // The folder of the language: "./help/" for 0, else "./help-en/".
    static QString folderFor(int language);
    // The page pictures of `folder` in the viewer's order (see above).
    static QVector<QPixmap> loadPages(const QString& folder);

    int pageCount() const { return pages.size(); }
    ColorButton* previousButton() const { return btnLast; }
    ColorButton* nextButton() const { return btnNext; }
    ColorButton* alarmButton() const { return btnAlarm; }
    ColorButton* returnButton() const { return btnReturn; }

public slots:
    void SlotReturn();
    void SlotNext();
    void SlotLast();
    void SlotAlarm();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Brings gHelpC inside 0..pageCount()-1 (0 without pages).
    void keepPageInRange();

    QVector<QPixmap> pages;
    ColorButton* btnReturn;
    ColorButton* btnNext;
    ColorButton* btnLast;
    ColorButton* btnAlarm;
};
