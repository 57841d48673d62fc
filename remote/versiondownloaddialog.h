#pragma once
// The update-package browser: reads the download server's listing of update
// packages ("http://<server>:10440/monitor/" and the group folders it names),
// shows each package as a button in up to three columns of seven per page,
// and on a confirmed press downloads the package into the program folder as
// "newupdate.tar.gz", "newupdate.tar.xz" or "newupdate.rar", which the
// panel's start-up installs. The installed program folder is packed into a
// dated backup first.
//
// Opening it (the system parameter screen's version action):
//     auto* dialog = new VersionDownloadDialog(mainWindow); // reads the listing
//     if (dialog->networkOk) dialog->exec(); else warn "网络异常无法访问";
//
// The server's address: the first line of "updateserver.txt" in the working
// folder (a host name or an IPv4 address), or MOULDPANEL_UPDATE_SERVER, which
// takes precedence off the panel. Without one nothing is fetched and
// networkOk is false; its opener tells the operator that no server is set.
// The folders "/root" and "/root/bin-AOI" go through PanelProcess::platformPath.
//
// The walk is bounded, however large the server's listings: it takes at most
// maxNames names (packages and folders followed) and runs at most walkLimitMs;
// past either it stops, logs why and the dialog says that the list is not
// whole. The dialog is shown while it walks, with its exit button, which (as
// an Esc) cancels the walk at once; the opener then runs it no further. It is
// hidden again when the walk ends, for its opener to run.
#include "httpfetch.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ColorButton;
class QAbstractButton;
class QButtonGroup;
class QDomElement;
class QTimer;

struct stu_packageInfos {
    QStringList names; // as shown on the buttons
    QStringList urls;  // the listing's URL followed by the name
};

class VersionDownloadDialog : public QDialog {
    Q_OBJECT
public:
    explicit VersionDownloadDialog(QWidget* parent = nullptr);

    // Show or hide the buttons of a column's current page.
    using QDialog::show;
    void show(int column);
    void vhide(int column);
    // Enables or disables every package button.
    void setEnable(bool enable);

    // Fetches one listing and walks it.
    void getNodeInfos(const QString& url);
    bool analysisdata(const QString& text);
    void parseTrxMembers(const QDomElement& element);

    // Downloads the package, backs up the program folder and stores the
    // package under the installer's name. True only when the whole package,
    // of the size the server announced, is stored.
    bool downloadPackage(const QString& name);
    // Packs the program folder into "/root/bin-AOI-<date>.tar.gz" (through a
    // temporary name); true when tar succeeded.
    bool backUpPackage();
    // Removes the older backups ("/root/bin-AOI-*.tar.gz"), never the one
    // just made.
    void deleteBackupFile();
    // Removes earlier downloaded packages ("/root/bin-AOI/newupdate*").
    void deleteFile();

    // The name the start-up installer takes for a package of this listing
    // name: "newupdate.tar.gz", "newupdate.tar.xz" or "newupdate.rar"; empty
    // for any other name, or one with characters beyond letters, digits and
    // "._+-" (the name reaches a URL).
    static QString installerName(const QString& packageName);
    // The file in the working folder that names the download server.
    static constexpr char kServerFile[] = "updateserver.txt";
    // The configured address, empty when none is set (or it is not a host
    // name or address: logged).
    static QString serverAddress();
    static QString listingRoot();
    // The largest package accepted (bytes).
    static qint64 maxPackageBytes;
    // How long one listing may take before the network counts as not
    // reachable (ms). Tests that must read the listing on a loaded machine
    // give it longer; a silent server is still told by this wait.
    static int listingWaitMs;
    // Bounds of one walk: the names taken, and its whole time (ms).
    static int maxNames;
    static int walkLimitMs;

    // The walk was cancelled (the exit button or Esc while it ran); the
    // dialog is closed and is not to be run.
    bool walkCancelled() const { return m_cancel.isCancelled(); }
    // Why the walk stopped short of the whole listing; empty when it did not.
    QString walkStopped() const { return m_walkStopped; }

    bool networkOk = true;
    QString currentUrl;
    QVector<QButtonGroup*> packageGroups;
    QStringList headings;
    QVector<int> currentPages;
    QVector<int> pageCounts;
    QStringList dirNames;
    QList<stu_packageInfos> packageSets;
    QButtonGroup* lastPageButtons = nullptr;
    QButtonGroup* nextPageButtons = nullptr;
    ColorButton* exitButton = nullptr;
    QTimer* downloadTimer = nullptr;

public slots:
    void slotToLastPage(int column);
    void slotToNextPage(int column);
    void acceptDialog();

    // Ends the dialog; while the listing is walked, cancels the walk too.
    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void walk();
    // False once the walk is to go no further (cancelled, or a bound met).
    bool walkGoesOn();
    void stopWalk(const QString& why);
    // Counts a name taken; false (and the walk stopped) past maxNames.
    bool takeName();
    void packagePressed(QAbstractButton* button);
    void placeDialog();
    QString programDir() const;
    QString backupDir() const;

    // Listings fetched in this walk, and how deep it is: a listing naming
    // itself or its parent is not followed again.
    QSet<QString> m_visited;
    int m_depth = 0;
    HttpFetch::Cancel m_cancel;
    QElapsedTimer m_walkClock;
    bool m_walking = false;
    int m_names = 0;
    QString m_walkStopped;
    QString m_newBackup; // file name of the backup made by this download
};
