#pragma once
// The help viewer: the help pictures of the working folder, one at a time,
// over the whole display, with Previous, Next, Alarm and Return in a grey
// band at the top left. Made once, hidden, by the main window; the pages are
// read then, on the pool, and their first use waits for them ("./help/" in
// Simplified Chinese, "./help-en/" in every other language: readable "*.png"
// in any letter case, in plain file-name order, at most 50). The page shown
// is gHelpC, kept while the viewer is hidden.
// A page is kept as its file's bytes, as read then; only the page on screen
// is held as a picture, from its paint until the viewer hides (a full-screen
// picture is 8 MB, its file a few hundred KB).
//
// Without any page the viewer paints a blank page and the paging buttons do
// nothing; the page index is always kept inside the pages there are, so the
// Alarm page of a short series is its last page.
#include <QFuture>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWidget>

class ColorButton;

class HelpWidget : public QWidget {
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent = nullptr);
    // A decoding still running on the pool is waited for: nothing of it
    // outlives the viewer.
    ~HelpWidget() override;

    // Starts telling the read files' pictures apart on the pool (the first
    // use starts it too, and waits for it). The start calls it once every
    // view's judging is ready, so that it takes no pool thread nor CPU from
    // them.
    void startDecoding() const;

    static constexpr int kMaxPages = 50;
    static constexpr int kAlarmPage = 6;

    // The folder of the language: "./help/" for 0, else "./help-en/".
    static QString folderFor(int language);
    // The page files of `folder` in the viewer's order (see above): the
    // bytes of each file that reads as a picture.
    static QVector<QByteArray> loadPages(const QString& folder);
    // The same in two steps: the bytes of the folder's page files in order,
    // then those of them that read as pictures (at most kMaxPages).
    static QVector<QByteArray> pageFiles(const QString& folder);
    static QVector<QByteArray> pictures(const QVector<QByteArray>& files);

    int pageCount() const { return pageList().size(); }
    ColorButton* previousButton() const { return btnLast; }
    ColorButton* nextButton() const { return btnNext; }
    ColorButton* alarmButton() const { return btnAlarm; }
    ColorButton* returnButton() const { return btnReturn; }
    // Pages held as pictures now: the one painted last until the viewer
    // hides, else none.
    int picturesHeld() const { return shownPicture.isNull() ? 0 : 1; }

public slots:
    void SlotReturn();
    void SlotNext();
    void SlotLast();
    void SlotAlarm();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Brings gHelpC inside 0..pageCount()-1 (0 without pages).
    void keepPageInRange();

    // The pages, once decoded (the decoding is started if it was not, and
    // waited for here).
    const QVector<QByteArray>& pageList() const;

    mutable QVector<QByteArray> pages;
    mutable QVector<QByteArray> files;   // read by the constructor, until decoded
    mutable QFuture<QVector<QByteArray>> loading;
    mutable bool pagesPending = false;
    mutable bool decoding = false;
    QPixmap shownPicture; // page shownIndex, made when painted
    int shownIndex = -1;
    ColorButton* btnReturn;
    ColorButton* btnNext;
    ColorButton* btnLast;
    ColorButton* btnAlarm;
};
