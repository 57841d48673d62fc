/*
 * The network settings dialog shows one tile per card from NetworkManager's card info and, beside
 * them, editors for the monitoring settings that ininconfig reads from the NetConfig file. Two
 * one-second timers keep it current: one pushes NetworkManager::speedMap into the tiles, the other
 * shows the monitoring client's link state. settingsProblem guards both accepting and
 * slotUpdatePPY, which stores the settings and restarts the QAM_NETMN client, while slotUpdateAll
 * writes the card files from the tiles and reloads them. A ping tool runs the system ping in a
 * QProcess that a 100 ms timer reads into a popup.
 */
#include "networksettingdialog.h"

#include "c_type_com.h"
#include "edit.h"
#include "editip.h"
#include "main.h"
#include "messagenames.h"
#include "netconfig.h"
#include "netsettingcheck.h"
#include "network.h"
#include "network_carditem.h"
#include "networkmanager.h"
#include "textshowwidget.h"
#include "warnbox.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// gaLanStr holds four entries per message, one per language, and gLan picks the entry within that
// block. For example, message 3 in language 1 reads entry 3 * 4 + 1 = 13, so gLan must stay within
// 0 to 3.
QString message(Msg n)
{
    return gaLanStr[int(n) * 4 + gLan];
}

QLabel* whiteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-size:24px;color:white;}"));
    return label;
}

} // namespace

NetworkSettingDialog::NetworkSettingDialog(QWidget* parent) : CComp_DialogFrame(message(Msg::NetworkSettings), parent)
{
    // The corners run from half the screen minus 640 to half the screen plus 639, inclusive, so
    // the dialog is 1280 by 960 pixels and centred on the screen.
    setGeometry(QRect(QPoint(gShowW / 2 - 640, gShowH / 2 - 480), QPoint(gShowW / 2 + 639, gShowH / 2 + 479)));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setFixedSize(100, 50);
    cancel->setStyleSheet(QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#E91E63;"));
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    addTitleWgt(cancel);

    QWidget* content = contentWidget();
    auto* contentRow = new QHBoxLayout(content);
    contentRow->setSpacing(100);
    contentRow->setContentsMargins(8, 20, 8, 0);

    NetworkManager* manager = NetworkManager::getInstance();
    manager->initnetcard(false);
    // The speed sampling switched on here is switched off by the destructor's matching
    // NDSpeed_Touch(false, 500).
    manager->NDSpeed_Touch(true, 500);

    auto* scroll = new QScrollArea(content);
    scroll->setObjectName(QStringLiteral("cardlist"));
    scroll->setMinimumWidth(700);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(C_Type_COM::getSlider());
    auto* list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("cardlistwidget"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setSpacing(10);
    int listHeight = 0;
    const QMap<QString, stu_netinfo> cards = manager->readNetInfo();
    for (const stu_netinfo& card : cards) {
        auto* tile = new Network_CardItem(card, list);
        // Queued, so slotUpdateAll, which reloads every tile, runs from the event loop after the
        // tile's emit has returned, not inside it.
        connect(tile, &Network_CardItem::sigUpdateAll, this, &NetworkSettingDialog::slotUpdateAll, Qt::QueuedConnection);
        listLayout->addWidget(tile);
        // Tiles are keyed by the card's name, and slotTimeout_ChKState and slotUpdateAll look them
        // up by that name.
        cardItems.insert(card.name, tile);
        // Each tile adds its minimum height plus the layout's 10 px spacing; three tiles of 120 px
        // give a list 390 px high.
        listHeight += tile->minimumHeight() + 10;
    }
    listLayout->addStretch();
    list->setFixedSize(800, listHeight);
    scroll->setWidget(list);
    contentRow->addWidget(scroll);

    chkStateTimer = new QTimer(this);
    connect(chkStateTimer, &QTimer::timeout, this, &NetworkSettingDialog::slotTimeout_ChKState);
    chkStateTimer->start(1000);

    // This must run before the editors below, which are filled from the members it sets. When it
    // fails, the members keep their defaults: empty name and address, port "10432", and both
    // switches off.
    ininconfig();

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    auto* stateRow = new QHBoxLayout;
    stateLabel = new QLabel(content);
    stateLabel->setObjectName(QStringLiteral("lab_showstate"));
    stateLabel->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-size:20px;color:lightblue;}"));
    stateRow->addWidget(stateLabel);
    auto* refresh = new QPushButton(content);
    refresh->setObjectName(QStringLiteral("btnrefresh"));
    refresh->setIcon(QIcon(QStringLiteral("./images/Rotate.png")));
    refresh->setFixedSize(100, 50);
    refresh->setIconSize(QSize(60, 40));
    refresh->setStyleSheet(QStringLiteral("QPushButton{outline:0px;border:none;font-size:32px;color:white;background-color:"
                                          "rgb(110,110,110)}QPushButton:pressed{color:#ffffff;background:#f1c232;}"));
    connect(refresh, &QPushButton::clicked, this, &NetworkSettingDialog::slotUpdatePPY);
    stateRow->addWidget(refresh);
    right->addLayout(stateRow);

    const QString checkStyle = QStringLiteral("QCheckBox{color:white;font-size:24px;}");
    netFuncCheck = new QCheckBox(message(Msg::WhetherToEnableBigDataNetworking), content);
    netFuncCheck->setStyleSheet(checkStyle);
    netFuncCheck->setChecked(device_worknetfunc);
    right->addWidget(netFuncCheck);
    videoCheck = new QCheckBox(message(Msg::WhetherToTransmitVideo), content);
    videoCheck->setStyleSheet(checkStyle);
    videoCheck->setChecked(device_workvideo);
    right->addWidget(videoCheck);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(whiteLabel(message(Msg::NativeID), content));
    deviceNameEdit = new Edit(6, content, 1);
    deviceNameEdit->setMaximumWidth(200);
    deviceNameEdit->setText(devicename);
    nameRow->addWidget(deviceNameEdit);
    nameRow->addStretch();
    right->addLayout(nameRow);

    serverAddrEdit = new EditIP(message(Msg::ServerAddress), content);
    serverAddrEdit->setAddress(serveraddr);
    right->addWidget(serverAddrEdit);

    auto* portRow = new QHBoxLayout;
    portRow->addWidget(whiteLabel(message(Msg::ServerPort), content));
    serverPortEdit = new Edit(6, content, 1);
    serverPortEdit->setMaximumWidth(100);
    serverPortEdit->setText(serverport);
    portRow->addWidget(serverPortEdit);
    portRow->addStretch();
    right->addLayout(portRow);

    auto* pingRow = new QHBoxLayout;
    pingButton = new QPushButton(QStringLiteral("Ping"), content);
    pingButton->setFixedSize(150, 50);
    pingButton->setStyleSheet(QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#00BCD4;"));
    pingRow->addWidget(pingButton);
    pingAddrEdit = new Edit(6, content, 1);
    pingAddrEdit->setFixedSize(400, 50);
    // The ping field starts from the server address, and the textchange connection below keeps it
    // following every edit of that address.
    pingAddrEdit->setText(serverAddrEdit->getAddress());
    pingRow->addWidget(pingAddrEdit);
    right->addLayout(pingRow);
    right->addStretch();
    contentRow->addLayout(right);

    ppyStateTimer = new QTimer(this);
    connect(ppyStateTimer, &QTimer::timeout, this, &NetworkSettingDialog::slotTimeout_PPYState);
    ppyStateTimer->start(1000);
    pingOutput = new TextShowWidget(this);
    pingOutput->hide();
    pingProcess = new QProcess(this);
    // With the channels merged, pollPing reads ping's error lines and its replies from one stream,
    // in the order ping wrote them.
    pingProcess->setProcessChannelMode(QProcess::MergedChannels);
    pingTimer = new QTimer(this);
    connect(pingTimer, &QTimer::timeout, this, &NetworkSettingDialog::pollPing);
    connect(pingButton, &QPushButton::clicked, this, &NetworkSettingDialog::startPing);
    connect(serverAddrEdit, &EditIP::textchange, pingAddrEdit, &QLineEdit::setText);
    connect(pingOutput, &TextShowWidget::sigHideWidget, this, &NetworkSettingDialog::stopPing);

    contentRow->addStretch();
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setDefaultWgt(this, QString());
}

NetworkSettingDialog::~NetworkSettingDialog()
{
    chkStateTimer->stop();
    ppyStateTimer->stop();
    // The ping is stopped here because pingProcess is a child of the dialog and would otherwise be
    // destroyed while ping is still running.
    NetworkManager::getInstance()->NDSpeed_Touch(false, 500);
    // The ping goes with the dialog.
    stopPing();
}

// A member is overwritten only when its key holds a value of the expected JSON type; a missing or
// wrongly typed key leaves the member as it was. When the file state is not Ok, the method returns
// false without changing anything.
bool NetworkSettingDialog::ininconfig()
{
    NetConfig::FileState state;
    const QJsonObject config = NetConfig::read(&state);
    if (state != NetConfig::FileState::Ok)
        return false;
    auto text = [&config](const char* key, QString& field) {
        const QJsonValue v = config.value(QLatin1String(key));
        if (v.isString())
            field = v.toString();
    };
    auto flag = [&config](const char* key, bool& field) {
        const QJsonValue v = config.value(QLatin1String(key));
        if (v.isBool())
            field = v.toBool();
    };
    text("devicename", devicename);
    text("serveraddr", serveraddr);
    text("serverport", serverport);
    flag("device_worknetfunc", device_worknetfunc);
    flag("device_workvideo", device_workvideo);
    return true;
}

void NetworkSettingDialog::slotTimeout_ChKState()
{
    // This works on a copy of the map. Speed entries with no matching tile are skipped, and the
    // static_cast holds because cardItems only ever receives Network_CardItem tiles.
    const QMap<QString, stu_speedinfo> speeds = NetworkManager::getInstance()->speedMap;
    for (auto it = speeds.cbegin(); it != speeds.cend(); ++it) {
        auto* tile = static_cast<Network_CardItem*>(cardItems.value(it.key()));
        if (!tile)
            continue;
        tile->chgHardWare(it->isActive);
        tile->updateSpeed(it->speedText);
    }
}

void NetworkSettingDialog::slotTimeout_PPYState()
{
    // The four negative codes each get their own message. Any other value, including 0, is shown
    // as a successful connection.
    switch (QAM_NETMN::getInstance()->isAllowSnd()) {
    case -1:
        stateLabel->setText(message(Msg::NetworkingProgramNotStarted));
        break;
    case -2:
        stateLabel->setText(message(Msg::UnsuccessfulCommunicationWithPPy));
        break;
    case -3:
        stateLabel->setText(message(Msg::FailedToConnectToTheServer));
        break;
    case -4:
        stateLabel->setText(message(Msg::ThisMachineIsNotRegisteredOnThe));
        break;
    default:
        stateLabel->setText(message(Msg::ConnectionSuccessful));
        break;
    }
}

void NetworkSettingDialog::warn(const QString& text)
{
    qWarning().noquote() << "network settings:" << text;
    // exec blocks until the operator dismisses the box, so the calling method resumes only after
    // that.
    WarnBox box(this);
    box.setText(text);
    box.exec();
}

// The checks run in order (name, port, how the address was typed, then the address value) and only
// the first failure is reported, as its label, the value and " ?". For example, an unset address
// passes while networking is unchecked but fails once it is checked.
QString NetworkSettingDialog::settingsProblem()
{
    const QString name = deviceNameEdit->text().trimmed();
    const QString address = serverAddrEdit->getAddress();
    const QString port = serverPortEdit->text().trimmed();
    if (!NetSettingCheck::isDeviceName(name))
        return message(Msg::NativeID) + QStringLiteral(" ") + name + QStringLiteral(" ?");
    if (!NetSettingCheck::isPort(port))
        return message(Msg::ServerPort) + QStringLiteral(" ") + port + QStringLiteral(" ?");
    // What was typed must be an address itself: "1.2.3.4; rm -rf /" is no
    // server, whatever its octets would read as.
    if (!serverAddrEdit->isWellFormed())
        return message(Msg::ServerAddress) + QStringLiteral(" ") + serverAddrEdit->enteredText() + QStringLiteral(" ?");
    // Networking needs a server; without it an untouched address may stay.
    const bool addressOk = NetSettingCheck::isUnset(address) ? !netFuncCheck->isChecked() : NetSettingCheck::isUnicast(address);
    if (!addressOk)
        return message(Msg::ServerAddress) + QStringLiteral(" ") + address + QStringLiteral(" ?");
    return QString();
}

void NetworkSettingDialog::acceptDialog()
{
    const QString problem = settingsProblem();
    // Returning without calling the base class keeps the dialog open with the values the operator
    // typed.
    if (!problem.isEmpty()) {
        warn(problem);
        return;
    }
    CComp_DialogFrame::acceptDialog();
}

bool NetworkSettingDialog::slotUpdatePPY()
{
    // Nothing is written or restarted with a value the relay cannot use.
    const QString problem = settingsProblem();
    if (!problem.isEmpty()) {
        warn(problem);
        return false;
    }
    const bool net = netFuncCheck->isChecked();
    const QString name = deviceNameEdit->text().trimmed();
    const QString address = serverAddrEdit->getAddress();
    const QString port = serverPortEdit->text().trimmed();
    // The members are set before the write because the update lambda reads them. If the write then
    // fails, the members and the restarted client already carry the new values, but the file does
    // not.
    device_worknetfunc = net;
    device_workvideo = videoCheck->isChecked();
    devicename = name;
    serveraddr = address;
    serverport = port;
    QString error;
    const bool written = NetConfig::update(
        [this](QJsonObject& config) {
            config.insert(QStringLiteral("device_worknetfunc"), device_worknetfunc);
            config.insert(QStringLiteral("device_workvideo"), device_workvideo);
            config.insert(QStringLiteral("devicename"), devicename);
            config.insert(QStringLiteral("serveraddr"), serveraddr);
            config.insert(QStringLiteral("serverport"), serverport);
            // The two directory entries are added only when absent, so values already in the file
            // are kept as they are.
            if (!config.contains(QStringLiteral("videoapp_dir")))
                config.insert(QStringLiteral("videoapp_dir"), QStringLiteral("/root/bin-AOI/cnt_net/"));
            if (!config.contains(QStringLiteral("workspace")))
                config.insert(QStringLiteral("workspace"), QStringLiteral("/root/bin-AOI/cnt_net/workspace/"));
        },
        NetConfig::OnUnparseable::StartAfresh, &error);
    // The client restarts with the new switches in any case.
    QAM_NETMN* client = QAM_NETMN::getInstance();
    // The restart comes before the write result is checked, so it also happens when the file could
    // not be written.
    client->setWorkTask(device_worknetfunc, device_workvideo);
    client->InitStart();
    if (!written) {
        warn(NetConfig::path() + QStringLiteral(": ") + error);
        return false;
    }
    return true;
}

bool NetworkSettingDialog::slotUpdateAll()
{
    QList<stu_netinfo> cards;
    // Cards are gathered in the key order of cardItems, one per tile, from each tile's edited
    // cardInfo.
    for (QWidget* w : cardItems)
        cards << static_cast<Network_CardItem*>(w)->cardInfo;
    NetworkManager* manager = NetworkManager::getInstance();
    QString problem;
    // When the card files are refused, neither the card script nor the tile reload runs.
    if (!manager->writeCardFiles(cards, &problem)) {
        warn(problem);
        return false;
    }
    manager->initnetcard(true);
    const QMap<QString, stu_netinfo> fresh = manager->readNetInfo();
    // Only tiles whose card name still appears in the fresh card info are reloaded; any other tile
    // keeps what it showed before.
    for (auto it = cardItems.cbegin(); it != cardItems.cend(); ++it)
        if (fresh.contains(it.key()))
            static_cast<Network_CardItem*>(it.value())->reload_information(fresh.value(it.key()));
    update();
    return true;
}

void NetworkSettingDialog::startPing()
{
    // The popup opens 70 px below the bottom edge of the Ping button.
    pingOutput->move(pingButton->x(), pingButton->y() + pingButton->height() + 70);
    pingOutput->show();
    pingOutput->raise();
    // Ends a running ping and clears the popup.
    stopPing();
    const QString target = pingAddrEdit->text().trimmed();
    // The field is an address or a host name, never options of ping.
    if (!NetSettingCheck::isPingTarget(target)) {
        pingOutput->textBrowser->append(QStringLiteral("ping: not an address: ") + target);
        return;
    }
    // The target is passed as a single argument, not through a shell. waitForStarted can block the
    // interface for up to 30 s, and the poll timer then reads output every 100 ms.
    pingProcess->start(QStringLiteral("ping"), {target}, QIODevice::ReadWrite);
    pingProcess->waitForStarted(30000);
    pingTimer->start(100);
}

void NetworkSettingDialog::pollPing()
{
    // atEnd means no bytes are buffered yet, so an idle tick appends nothing.
    if (pingProcess->atEnd())
        return;
    QByteArray bytes = pingProcess->readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    QString text = QString::fromLocal8Bit(bytes);
    // chop removes the chunk's final character, which for a complete line is its newline; append
    // already starts a new paragraph.
    text.chop(1);
    pingOutput->textBrowser->append(text);
}

void NetworkSettingDialog::stopPing()
{
    // ping is killed and waited for up to 3 s only if it is running, so stopPing may be called at
    // any time. close then releases the channels, and the popup is emptied.
    if (pingProcess->state() != QProcess::NotRunning) {
        pingProcess->kill();
        pingProcess->waitForFinished(3000);
    }
    pingProcess->close();
    pingTimer->stop();
    pingOutput->textBrowser->clear();
}
