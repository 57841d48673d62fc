// Stand-in for the camera-control library: a device list set by the tests,
// handles that remember their device, and a forced address that really moves
// the listed device, so the repair can be checked without a network.
#include "mvcameracontrolsim.h"

#include "simcalllog.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// accessible is all MV_CC_IsDeviceAccessible reports, whatever mode is asked.
struct Device {
    MV_CC_DEVICE_INFO info;
    bool accessible;
};

// The heap address of a Handle is the opaque handle given to the caller; device indexes into
// Library::devices.
struct Handle {
    int device;
};

// enumerated holds copies, so a list handed out keeps pointing at valid records until the next
// enumeration clears them, and a forced address does not change records already handed out.
struct Library {
    std::mutex mutex;
    std::vector<Device> devices;
    std::vector<MV_CC_DEVICE_INFO> enumerated; // what the last enumeration handed out
    std::map<std::string, unsigned int> results;
    std::vector<Handle*> handles;
    sim::CallLog log;
};

Library& library()
{
    // Never deleted, so calls made while the program exits still find the library.
    static Library* l = new Library;
    return *l;
}

unsigned int resultOf(Library& l, const char* function)
{
    auto it = l.results.find(function);
    // A function with no forced code succeeds.
    return it == l.results.end() ? MV_OK : it->second;
}

bool isOpen(Library& l, void* handle)
{
    // Handles are checked by pointer comparison only, so a destroyed or foreign pointer is
    // rejected without being dereferenced.
    for (Handle* h : l.handles)
        if (h == handle)
            return true;
    return false;
}

int deviceIndexOf(Library& l, const MV_CC_DEVICE_INFO* info)
{
    // Devices match by the MAC pair, not by record address, so both an enumerated record and a
    // caller's copy are found; with duplicate MACs the first device wins.
    for (size_t i = 0; i < l.devices.size(); ++i)
        if (l.devices[i].info.nMacAddrHigh == info->nMacAddrHigh && l.devices[i].info.nMacAddrLow == info->nMacAddrLow)
            return int(i);
    return -1;
}

} // namespace

int MV_CC_EnumDevices(unsigned int nTLayerType, MV_CC_DEVICE_INFO_LIST* pstDevList)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    l.log.addf("MV_CC_EnumDevices %x", nTLayerType);
    if (!pstDevList)
        return int(MV_E_PARAMETER);
    // Cleared before the forced result is checked, so a failing enumeration reports zero devices.
    std::memset(pstDevList, 0, sizeof *pstDevList);
    if (unsigned int r = resultOf(l, "MV_CC_EnumDevices"))
        return int(r);
    l.enumerated.clear();
    // The layer argument is a bit mask: MV_GIGE_DEVICE matches every record whose nTLayerType has
    // that bit set.
    for (const Device& d : l.devices)
        if (d.info.nTLayerType & nTLayerType)
            l.enumerated.push_back(d.info);
    // Pointers are taken only after every push_back, since growing the vector may move earlier
    // elements.
    for (size_t i = 0; i < l.enumerated.size(); ++i)
        pstDevList->pDeviceInfo[i] = &l.enumerated[i];
    pstDevList->nDeviceNum = unsigned(l.enumerated.size());
    return MV_OK;
}

bool MV_CC_IsDeviceAccessible(MV_CC_DEVICE_INFO* pstDevInfo, unsigned int nAccessMode)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    l.log.addf("MV_CC_IsDeviceAccessible %u", nAccessMode);
    const int d = pstDevInfo ? deviceIndexOf(l, pstDevInfo) : -1;
    return d >= 0 && l.devices[size_t(d)].accessible;
}

int MV_CC_CreateHandle(void** handle, const MV_CC_DEVICE_INFO* pstDevInfo)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    const int d = pstDevInfo ? deviceIndexOf(l, pstDevInfo) : -1;
    // Logs -1 for a null or unknown record.
    l.log.addf("MV_CC_CreateHandle %d", d);
    if (!handle || d < 0)
        return int(MV_E_PARAMETER);
    // Argument checks come first, so a forced code is only returned for valid arguments.
    if (unsigned int r = resultOf(l, "MV_CC_CreateHandle"))
        return int(r);
    Handle* h = new Handle{d};
    l.handles.push_back(h);
    *handle = h;
    return MV_OK;
}

int MV_CC_DestroyHandle(void* handle)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    l.log.add("MV_CC_DestroyHandle");
    if (!isOpen(l, handle))
        return int(MV_E_HANDLE);
    // A failing destroy still frees the handle, so a test sees whether the
    // caller tried.
    for (auto it = l.handles.begin(); it != l.handles.end(); ++it)
        if (*it == handle) {
            delete *it;
            l.handles.erase(it);
            break;
        }
    return int(resultOf(l, "MV_CC_DestroyHandle"));
}

int MV_GIGE_ForceIpEx(void* handle, unsigned int nIP, unsigned int nSubNetMask, unsigned int nDefaultGateWay)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    if (!isOpen(l, handle)) {
        // An unknown handle is logged with "-" in place of the device index.
        l.log.addf("MV_GIGE_ForceIpEx - %08x %08x %08x", nIP, nSubNetMask, nDefaultGateWay);
        return int(MV_E_HANDLE);
    }
    const int d = static_cast<Handle*>(handle)->device;
    l.log.addf("MV_GIGE_ForceIpEx %d %08x %08x %08x", d, nIP, nSubNetMask, nDefaultGateWay);
    if (unsigned int r = resultOf(l, "MV_GIGE_ForceIpEx"))
        return int(r);
    // Writes into the listed device, so MvCcSim_Device shows the new address while records from an
    // earlier enumeration keep the old one.
    MV_GIGE_DEVICE_INFO& gige = l.devices[size_t(d)].info.SpecialInfo.stGigEInfo;
    gige.nCurrentIp = nIP;
    gige.nCurrentSubNetMask = nSubNetMask;
    gige.nDefultGateWay = nDefaultGateWay;
    return MV_OK;
}

void MvCcSim_Reset(void)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    l.devices.clear();
    l.enumerated.clear();
    l.results.clear();
    // Pointers callers still hold become unknown to isOpen and are refused.
    for (Handle* h : l.handles)
        delete h;
    l.handles.clear();
    l.log.clear();
}

int MvCcSim_AddDevice(const MV_CC_DEVICE_INFO* info, int accessible)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    // Capped at MV_MAX_DEVICE_NUM, so an enumeration never fills more pointers than the list has
    // room for.
    if (!info || l.devices.size() >= MV_MAX_DEVICE_NUM)
        return -1;
    l.devices.push_back(Device{*info, accessible != 0});
    // The index is the device's position: the first device added gets 0.
    return int(l.devices.size()) - 1;
}

int MvCcSim_SetResult(const char* function, unsigned int code)
{
    static const char* const known[] = {"MV_CC_EnumDevices", "MV_CC_CreateHandle", "MV_GIGE_ForceIpEx",
                                        "MV_CC_DestroyHandle"};
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    for (const char* k : known)
        if (function && std::strcmp(function, k) == 0) {
            // Storing MV_OK makes resultOf return success again, rather than removing the entry.
            l.results[k] = code;
            return 0;
        }
    return -1;
}

int MvCcSim_OpenHandles(void)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    return int(l.handles.size());
}

int MvCcSim_Device(int index, MV_CC_DEVICE_INFO* out)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    if (index < 0 || size_t(index) >= l.devices.size() || !out)
        return -1;
    *out = l.devices[size_t(index)].info;
    return 0;
}

int MvCcSim_CallLog(char* buf, int size)
{
    Library& l = library();
    std::lock_guard<std::mutex> g(l.mutex);
    return l.log.copyTo(buf, size);
}
