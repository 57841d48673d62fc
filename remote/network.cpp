#include "network.h"

QAM_NETMN* QAM_NETMN::__instance = nullptr;

QAM_NETMN::QAM_NETMN() = default;

QAM_NETMN::~QAM_NETMN()
{
    if (__instance == this)
        __instance = nullptr;
}

QAM_NETMN* QAM_NETMN::getInstance()
{
    if (!__instance)
        __instance = new QAM_NETMN;
    return __instance;
}

void QAM_NETMN::InitStart()
{
}

void QAM_NETMN::sndRecordOperate(QJsonObject record)
{
    if (isAllowSnd() != 1)
        return;
    Q_UNUSED(record);
}

void QAM_NETMN::sndAlarmPicture(QJsonObject info, const QString& path)
{
    if (isAllowSnd() != 1)
        return;
    Q_UNUSED(info);
    Q_UNUSED(path);
}
