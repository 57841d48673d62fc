#include "network.h"

QAM_NETMN* QAM_NETMN::__instance = nullptr;

QAM_NETMN::QAM_NETMN() = default;

void QAM_NETMN::InitStart()
{
}
