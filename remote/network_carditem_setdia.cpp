/*
 * Builds the editor dialog for one network card and turns its widgets back into a card record. The
 * constructor lays out one row per setting inside the frame's content widget and gives each input
 * an object name. getNetINfo later finds those inputs by name with findChild and copies their
 * values into cardInfo, so the names used in both places must match. The wireless rows exist only
 * for a wireless card, and getNetINfo skips whichever inputs are absent. acceptDialog checks the
 * collected card before it lets the frame accept.
 */
#include "network_carditem_setdia.h"

#include "edit.h"
#include "editip.h"
#include "main.h"
#include "messagenames.h"
#include "netsettingcheck.h"
#include "networkmanager.h"
#include "warnbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Each message has four consecutive entries in gaLanStr, one per value of gLan; for example,
// message 3 with gLan 1 reads entry 13.
QString message(Msg n)
{
    return gaLanStr[int(n) * 4 + gLan];
}

// The object name is how getNetINfo finds the box again, so it must match the name looked up
// there.
QComboBox* comboBox(const char* objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(objectName));
    box->setMinimumWidth(300);
    CComp_DialogFrame::setStyleCombobox(box, new QStyledItemDelegate(box), QString());
    return box;
}

QLabel* rowLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:white;font-size:24px;"));
    return label;
}

} // namespace

Network_CardItem_SetDia::Network_CardItem_SetDia(stu_netinfo info, QWidget* parent)
    : CComp_DialogFrame(tr("Net_Card Setting"), parent), cardInfo(info)
{
    setFixedSize(800, 500);
    auto* cancel = new QPushButton(tr("cancel"), this);
    cancel->setFixedSize(100, 50);
    cancel->setStyleSheet(QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#E91E63;"));
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    addTitleWgt(cancel);

    QWidget* content = contentWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 50, 20, 50);
    column->setSpacing(10);
    // Each call appends a new horizontal row below the earlier ones, so the rows appear in the
    // order they are created.
    auto row = [column]() {
        auto* r = new QHBoxLayout;
        column->addLayout(r);
        return r;
    };

    if (cardInfo.iswifi) {
        // The scan runs behind the busy box and returns only when it ends, so opening the editor
        // of a wireless card waits for the scan.
        const QList<QString> found = NetworkManager::getInstance()->getHotPoints(cardInfo.name);

        QHBoxLayout* useRow = row();
        useRow->addWidget(rowLabel(message(Msg::WhetherToEnableThisNetworkCard), content));
        QComboBox* use = comboBox("QComboBox_pComUse", content);
        use->addItems({message(Msg::Active), message(Msg::Deactive)});
        // Index 0 means used and index 1 means unused; getNetINfo reads the box back with the same
        // mapping.
        use->setCurrentIndex(cardInfo.use ? 0 : 1);
        useRow->addWidget(use);
        useRow->addStretch();

        QHBoxLayout* nameRow = row();
        nameRow->addWidget(rowLabel(QStringLiteral("wifi名称:"), content));
        auto* hotName = new Edit(6, content, 1);
        hotName->setObjectName(QStringLiteral("Edit_editHotName"));
        hotName->setMaximumWidth(300);
        if (!cardInfo.hotname.isEmpty())
            hotName->setText(cardInfo.hotname);
        nameRow->addWidget(hotName);
        QComboBox* names = comboBox("QComboBox_pLabHotName", content);
        names->addItems(found);
        // A saved network name that the scan did not find is still offered, so the current choice
        // stays selectable.
        if (!cardInfo.hotname.isEmpty()) {
            if (!found.contains(cardInfo.hotname))
                names->addItem(cardInfo.hotname);
            names->setCurrentText(cardInfo.hotname);
        }
        // Picking a scanned name copies it into the editable field. getNetINfo reads the field,
        // not the box, so a typed name that is not in the list is kept.
        connect(names, &QComboBox::currentTextChanged, hotName, &QLineEdit::setText);
        nameRow->addWidget(names);
        nameRow->addStretch();

        static const char* const passwordLabels[] = {"wifi密码:", "password:", "wifi密碼:", "パスワード:"};
        QHBoxLayout* passwordRow = row();
        // qBound keeps the index within the four labels whatever value gLan holds.
        passwordRow->addWidget(rowLabel(QString::fromUtf8(passwordLabels[qBound(0, gLan, 3)]), content));
        auto* password = new Edit(6, content, 1);
        password->setObjectName(QStringLiteral("Edit_editPasswd"));
        password->setMaximumWidth(300);
        if (!cardInfo.passwd.isEmpty())
            password->setText(cardInfo.passwd);
        passwordRow->addWidget(password);
        passwordRow->addStretch();

        // The three wireless rows need a taller dialog than the 800×500 set above.
        setFixedSize(800, 800);
    }

    QHBoxLayout* modeRow = row();
    QLabel* modeLabel = rowLabel(message(Msg::ConnectionMode), content);
    modeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    modeRow->addWidget(modeLabel);
    QComboBox* mode = comboBox("QComboBox_pComTool", content);
    mode->addItems({message(Msg::StaticState), message(Msg::Automatically)});
    // Index 0 is static and index 1 is automatic, so isdhcp maps to index 1; getNetINfo reads it
    // back the same way.
    mode->setCurrentIndex(cardInfo.isdhcp ? 1 : 0);
    modeRow->addWidget(mode);
    auto* priority = new QCheckBox(QStringLiteral("优先"), content);
    priority->setObjectName(QStringLiteral("RouteMetric"));
    priority->setStyleSheet(QStringLiteral("QCheckBox{color:white;font-size:24px;}"));
    // stu2json saves this flag as true only for the card named priorityCardName, so checking it on
    // another card does not take effect in the files.
    priority->setChecked(cardInfo.ispriority);
    modeRow->addWidget(priority);
    modeRow->addStretch();

    // Each entry gives a row's title, the object name that getNetINfo looks up, and the starting
    // value from the card.
    const struct {
        QString title;
        const char* objectName;
        QString value;
    } editors[] = {{QStringLiteral("IP :"), "IPAddressEdite_IP", cardInfo.address},
                   {message(Msg::Mask), "IPAddressEdite_Mask", cardInfo.netmask},
                   {message(Msg::DefaultGateway), "IPAddressEdite_Route", cardInfo.gateway},
                   {message(Msg::DefaultDNS), "IPAddressEdite_DNS", cardInfo.dns}};
    for (const auto& e : editors) {
        auto* ip = new EditIP(e.title, content);
        ip->setObjectName(QLatin1String(e.objectName));
        ip->setFixedWidth(550);
        ip->setAddress(e.value);
        QHBoxLayout* r = row();
        r->addWidget(ip);
        r->addStretch();
    }

    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setDefaultWgt(this, QStringLiteral("QDialog{background-color:rgb(110,110,110);border: 1px solid #BDBDBD;}"));
}

// The method starts from the card passed to the constructor, so fields that have no widget (name,
// mac, describe, status) keep their values. The result is stored in cardInfo as well as returned.
stu_netinfo Network_CardItem_SetDia::getNetINfo()
{
    if (auto* mode = findChild<QComboBox*>(QStringLiteral("QComboBox_pComTool")))
        cardInfo.isdhcp = mode->currentIndex() == 1;
    const struct {
        const char* objectName;
        QString* field;
    } editors[] = {{"IPAddressEdite_IP", &cardInfo.address},
                   {"IPAddressEdite_Mask", &cardInfo.netmask},
                   {"IPAddressEdite_Route", &cardInfo.gateway},
                   {"IPAddressEdite_DNS", &cardInfo.dns}};
    for (const auto& e : editors)
        if (auto* ip = findChild<EditIP*>(QLatin1String(e.objectName)))
            *e.field = ip->getAddress();
    if (auto* use = findChild<QComboBox*>(QStringLiteral("QComboBox_pComUse")))
        cardInfo.use = use->currentIndex() == 0;
    if (auto* hotName = findChild<Edit*>(QStringLiteral("Edit_editHotName")))
        cardInfo.hotname = hotName->text();
    if (auto* password = findChild<Edit*>(QStringLiteral("Edit_editPasswd")))
        cardInfo.passwd = password->text();
    if (auto* priority = findChild<QCheckBox*>(QStringLiteral("RouteMetric")))
        cardInfo.ispriority = priority->isChecked();
    return cardInfo;
}

// When a problem is found, the warning is shown modally and the dialog stays open for correction.
// Only an empty problem reaches the frame's accept.
void Network_CardItem_SetDia::acceptDialog()
{
    // An address, mask or gateway that would cut the card (and the cameras
    // on it) off the network is refused here, before anything is written.
    const QString problem = NetSettingCheck::cardProblem(getNetINfo());
    if (!problem.isEmpty()) {
        WarnBox box(this);
        box.setText(problem);
        box.exec();
        return;
    }
    CComp_DialogFrame::acceptDialog();
}
