/*
 * Builds one fixed-size tile that shows a network card's settings. The colour of its left border
 * shows whether the hardware is active. Labels that change later get object names, so
 * reload_information can find them again with findChild. The edit button opens the settings
 * dialog. When the dialog is accepted, the tile stores the edited settings, updates the manager's
 * preferred card name, and emits sigUpdateAll 100 ms later.
 */
#include "network_carditem.h"

#include "main.h"
#include "mapplication.h"
#include "network_carditem_setdia.h"
#include "networkmanager.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char* const kPriorityText = "优先启用";
const char* const kPlainLabel = "QLabel{outline:0px;border:none;font-size:15px;color:white;}";

// The colour fills the 10-pixel left border. The constructor uses this template with red, and
// chgHardWare switches it between green and red.
QString tileStyle(const char* colour)
{
    return QStringLiteral("QWidget{border-style:solid;background-color:rgb(110,110,110);border: 0px;border-left: 10px "
                          "solid %1;}")
        .arg(QLatin1String(colour));
}

// If objectName is null, the label stays unnamed and reload_information cannot reach it. The MAC
// label is made this way.
QLabel* plainLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QLatin1String(kPlainLabel));
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    return label;
}

} // namespace

Network_CardItem::Network_CardItem(stu_netinfo info, QWidget* parent) : QWidget(parent), cardInfo(info)
{
    setFixedSize(680, 120);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(tileStyle("red"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(30, 0, 10, 0);
    outer->setSpacing(5);
    auto* inner = new QWidget(this);
    inner->setMinimumWidth(620);
    outer->addWidget(inner);
    auto* row = new QHBoxLayout(inner);
    row->setSpacing(10);
    row->setContentsMargins(30, 0, 0, 0);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addStretch();
    auto* row1 = new QHBoxLayout;
    row1->setSpacing(20);
    // Only wireless cards get the icon at the front of the first row.
    if (cardInfo.iswifi) {
        auto* wifi = new QLabel(inner);
        wifi->setFixedSize(40, 40);
        wifi->setPixmap(QPixmap(QStringLiteral("./images/wifi.png")).scaled(40, 40, Qt::KeepAspectRatio));
        wifi->setStyleSheet(QStringLiteral("QLabel{border:none;}"));
        row1->addWidget(wifi);
    }
    auto* name = new QLabel(cardInfo.name, inner);
    name->setMinimumWidth(300);
    name->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-weight:bold;font-size:30px;color:lightblue;}"));
    row1->addWidget(name);
    auto* mac = plainLabel(cardInfo.mac, nullptr, inner);
    mac->setMaximumWidth(150);
    row1->addWidget(mac);
    // Kept as a member so updateSpeed can change the text without searching for the label.
    speedLabel = new QLabel(inner);
    speedLabel->setMinimumWidth(80);
    speedLabel->setStyleSheet(QStringLiteral("QLabel{outline:0px;border:none;font-size:15px;color:lightblue;}"));
    row1->addWidget(speedLabel);
    row1->addStretch();
    column->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(20);
    row2->addWidget(plainLabel(cardInfo.address, "labip", inner));
    row2->addWidget(plainLabel(cardInfo.netmask, "labmask", inner));
    row2->addWidget(plainLabel(cardInfo.gateway, "labroute", inner));
    row2->addStretch();
    column->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    QLabel* tip = plainLabel(cardInfo.describe, "labtip", inner);
    tip->setMaximumWidth(400);
    tip->setVisible(gLan != 3);
    row3->addWidget(tip);
    row3->addStretch();
    // A card that is not preferred still gets the label with empty text. reload_information can
    // then fill it if the card becomes preferred.
    QLabel* priority = plainLabel(cardInfo.ispriority ? QString::fromUtf8(kPriorityText) : QString(), "labpriority", inner);
    priority->setFixedSize(80, 15);
    row3->addWidget(priority);
    column->addLayout(row3);
    column->addStretch();
    row->addLayout(column);
    row->addStretch();

    // Each tile built for a preferred card overwrites the manager's name, so the last such tile
    // built wins.
    if (cardInfo.ispriority)
        NetworkManager::getInstance()->priorityCardName = cardInfo.name;

    auto* error = new QLabel(inner);
    error->setObjectName(QStringLiteral("labuse"));
    error->setFixedSize(60, 60);
    error->setPixmap(QPixmap(QStringLiteral("./images/error.png")).scaled(60, 60, Qt::KeepAspectRatio));
    error->setStyleSheet(QStringLiteral("QLabel{border:none;}"));
    // The error icon is shown only when the card's use flag is false. That flag defaults to true.
    error->setHidden(cardInfo.use);
    row->addWidget(error);

    auto* edit = new QPushButton(inner);
    edit->setObjectName(QStringLiteral("btnmodify"));
    edit->setFixedSize(60, 60);
    edit->setIcon(QIcon(QStringLiteral("./images/modify.png")));
    edit->setIconSize(QSize(40, 40));
    edit->setStyleSheet(QStringLiteral("QPushButton{outline:0px;border:none;font-size:32px;color:white;background-color:"
                                       "rgb(110,110,110)}QPushButton:pressed{color:#ffffff;background:#f1c232;}"));
    // Queued, so the modal dialog opens from the event loop after the button has finished handling
    // its release.
    connect(edit, &QPushButton::released, this, &Network_CardItem::slotChgCardInfo, Qt::QueuedConnection);
    row->addWidget(edit);
}

void Network_CardItem::chgHardWare(bool active)
{
    setStyleSheet(tileStyle(active ? "green" : "red"));
}

void Network_CardItem::updateSpeed(const QString& text)
{
    speedLabel->setText(text);
}

// Only the named labels and the error icon are updated. The name, the MAC and the wireless icon
// keep what the constructor showed.
void Network_CardItem::reload_information(stu_netinfo newinfo)
{
    cardInfo = newinfo;
    auto set = [this](const char* objectName, const QString& text) {
        if (auto* label = findChild<QLabel*>(QLatin1String(objectName)))
            label->setText(text);
    };
    set("labip", cardInfo.address);
    set("labmask", cardInfo.netmask);
    set("labroute", cardInfo.gateway);
    set("labtip", cardInfo.describe);
    set("labpriority", cardInfo.ispriority ? QString::fromUtf8(kPriorityText) : QString());
    if (auto* use = findChild<QLabel*>(QStringLiteral("labuse")))
        use->setHidden(cardInfo.use);
}

void Network_CardItem::slotChgCardInfo()
{
    // The dialog has no parent and is deleted below whether or not it was accepted.
    auto* editor = new Network_CardItem_SetDia(cardInfo, nullptr);
    if (editor->exec()) {
        // The stored settings change here, but the labels are not refreshed in this method.
        cardInfo = editor->getNetINfo();
        if (cardInfo.ispriority)
            NetworkManager::getInstance()->priorityCardName = cardInfo.name;
        // The tile is the context object, so the signal is not emitted if the tile is destroyed
        // within the 100 ms.
        QTimer::singleShot(100, this, &Network_CardItem::sigUpdateAll);
        if (MApplication::_instance)
            MApplication::_instance->manualStopTscTimeup();
    }
    delete editor;
}
