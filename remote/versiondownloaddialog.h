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
// The server's address: MOULDPANEL_UPDATE_SERVER, else "127.0.0.1". The
// folders "/root" and "/root/bin-AOI" go through PanelProcess::platformPath.
#include <QDialog>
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
    static QString serverAddress();
    static QString listingRoot();
    // The largest package accepted (bytes).
    static qint64 maxPackageBytes;
    // How long one listing may take before the network counts as not
    // reachable (ms). Tests that must read the listing on a loaded machine
    // give it longer; a silent server is still told by this wait.
    static int listingWaitMs;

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void packagePressed(QAbstractButton* button);
    void placeDialog();
    QString programDir() const;
    QString backupDir() const;

    // Listings fetched in this walk, and how deep it is: a listing naming
    // itself or its parent is not followed again.
    QSet<QString> m_visited;
    int m_depth = 0;
    QString m_newBackup; // file name of the backup made by this download
};
