// The older GigE address repair through the camera-control library: each
// camera outside the network of the card that reached it is moved to the first
// address of that card's /24 network that answers no ping.
#include "EnsureDeviceReach.h"

#include "process.h"

#include <QDebug>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <netinet/in.h>

int GetNetInfo(_ALL_NET_INFO* all)
{
    // The count is cleared first, so a failed read leaves an empty list as well as returning -1.
    all->nCount = 0;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return -1;
    for (ifaddrs* a = list; a && all->nCount < kMaxNetInfo; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        // Only IPv4 entries that carry an address are kept, and collection stops at 64. Longer
        // interface names are cut to 15 characters, and a missing netmask is stored as 0.
        _NET_INFO& n = all->info[all->nCount++];
        std::snprintf(n.name, sizeof n.name, "%s", a->ifa_name);
        n.nIp = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        n.nMask = a->ifa_netmask ? ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr) : 0;
    }
    freeifaddrs(list);
    return all->nCount;
}

// The first interface with exactly that address wins; the mask and the fallback are in host order
// like the stored addresses.
unsigned int GetMaskFromIp(const _ALL_NET_INFO& all, unsigned int localIp, unsigned int fallback)
{
    for (int i = 0; i < all.nCount; ++i)
        if (all.info[i].nIp == localIp)
            return all.info[i].nMask;
    return fallback;
}

bool bChooseNoUseIp(unsigned int base, unsigned int start, unsigned int* out,
                    const std::function<bool(const char*)>& isFree)
{
    // For example, start 200 tries hosts 200..254 and then 199..1, while start 0 begins at 1.
    start = qBound(1u, start, 254u);
    auto tryHost = [&](unsigned int host) {
        char text[16];
        *out = (base & 0xFFFFFF00u) | host;
        getStrIp(*out, text);
        const bool free = isFree(text);
        qDebug("nSetDeviceIp: %s, bFreeIp: %d\n", text, int(free));
        return free;
    };
    for (unsigned int host = start; host <= 254; ++host)
        if (tryHost(host))
            return true;
    // host is unsigned, but the test stops at 1 before any wrap. A start of 1 makes this loop
    // empty.
    for (unsigned int host = start - 1; host >= 1; --host)
        if (tryHost(host))
            return true;
    return false;
}

bool bChooseNoUseIp(unsigned int base, unsigned int start, unsigned int* out)
{
    return bChooseNoUseIp(base, start, out, IsFreeIp);
}

bool IsFreeIp(const char* address)
{
    // An address counts as free only when the ping really ran and nothing
    // answered: a ping that could not start proves nothing, and calling its
    // address free would put two devices on one address.
    const PanelProcess::Result r = PanelProcess::run("ping", {QString::fromLatin1(address), "-w", "1"}, 10000);
    // Any of these outcomes counts the address as taken.
    if (!r.ran || r.exitCode == -1 || r.timedOut)
        return false;
    // Ping's reply lines carry "ttl", so output without it means no reply came.
    return !r.output.contains("ttl");
}

QString execCommand(const char* command)
{
    const PanelProcess::Result r = PanelProcess::shell(QString::fromLocal8Bit(command));
    return QString::fromLocal8Bit(r.output);
}

// The result is in network order, unlike the host-order addresses getStrIp and bChooseNoUseIp use.
unsigned int getIntIp(const char* address)
{
    in_addr a{};
    // inet_addr would give 255.255.255.255 for a bad text: a broadcast.
    if (!address || inet_pton(AF_INET, address, &a) != 1)
        return 0;
    return a.s_addr;
}

char* getStrIp(unsigned long address, char* buffer)
{
    std::snprintf(buffer, 16, "%lu.%lu.%lu.%lu", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return buffer;
}

bool DoForceIp(MV_CC_DEVICE_INFO* device, unsigned int ip, unsigned int mask, unsigned int gateway)
{
    void* handle = nullptr;
    int ret = MV_CC_CreateHandle(&handle, device);
    if (ret != MV_OK) {
        qDebug("1 MV_CC_CreateHandle fail! nRet [%x]\n", unsigned(ret));
        return false;
    }
    bool ok = true;
    ret = MV_GIGE_ForceIpEx(handle, ip, mask, gateway);
    if (ret != MV_OK) {
        qDebug("1 MV_GIGE_ForceIpEx fail! nRet [%x]\n", unsigned(ret));
        ok = false;
    }
    // The handle is destroyed even after a failed force, and any failing step makes the result
    // false.
    ret = MV_CC_DestroyHandle(handle);
    if (ret != MV_OK) {
        qDebug("1 MV_CC_DestroyHandle fail! nRet [%x]\n", unsigned(ret));
        ok = false;
    }
    return ok;
}

int EnsureDeviceReach()
{
    if (!PanelProcess::onPanel()) {
        qInfo() << "off the panel: GigE camera address repair (camera-control library) skipped";
        return -1;
    }
    _ALL_NET_INFO net;
    if (GetNetInfo(&net) < 0)
        return -1;
    MV_CC_DEVICE_INFO_LIST list;
    std::memset(&list, 0, sizeof list);
    if (MV_CC_EnumDevices(MV_GIGE_DEVICE, &list) != MV_OK)
        list.nDeviceNum = 0;
    // The count is capped so pDeviceInfo is never read past its array.
    const unsigned int count = qMin(list.nDeviceNum, unsigned(MV_MAX_DEVICE_NUM));
    unsigned int handled = 0;
    for (unsigned int i = 0; i < count; ++i) {
        MV_CC_DEVICE_INFO* device = list.pDeviceInfo[i];
        if (!device)
            continue;
        const MV_GIGE_DEVICE_INFO& gige = device->SpecialInfo.stGigEInfo;
        const QByteArray maker(gige.chManufacturerName, int(qstrnlen(gige.chManufacturerName, sizeof gige.chManufacturerName)));
        // Devices of other makers are neither moved nor counted as handled, so they raise the
        // result.
        if (!maker.contains("Hik") && !maker.contains("GEV"))
            continue;
        // nNetExport is the address of the local card that found the camera; that card's mask
        // applies, else the camera's own.
        const unsigned int local = gige.nNetExport;
        const unsigned int mask = GetMaskFromIp(net, local, gige.nCurrentSubNetMask);
        // A camera already on the card's network is never moved; it counts as handled only if it
        // can be opened exclusively.
        if ((gige.nCurrentIp & mask) == (local & mask)) {
            if (MV_CC_IsDeviceAccessible(device, MV_ACCESS_Exclusive))
                ++handled;
            continue;
        }
        const unsigned int base = local & 0xFFFFFF00u;
        unsigned int ip = 0;
        if (bChooseNoUseIp(base, gige.nCurrentIp & 0xFF, &ip) && DoForceIp(device, ip, mask, base | 254))
            ++handled;
    }
    return int(count - handled);
}
