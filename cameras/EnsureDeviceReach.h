#pragma once
// GigE camera address repair. A GigE camera whose address lies outside the
// subnet of the network card it hangs on (or equals the card's own address)
// cannot be opened by a camera SDK. Before enumerating GigE cameras, a driver
// calls RepairAllCameraIP(): it discovers the cameras on every IPv4 interface,
// moves each unreachable one to a free random address of its interface's
// subnet and returns how many it moved; when that is above 0, the driver
// gives the cameras a few seconds to come up on their new addresses.
//
// The repair reaches into the shop network (broadcasts, ARP probes, commands
// that re-address cameras), so it runs only on the panel (MOULDPANEL_ON_PANEL=1);
// elsewhere it does nothing and reports no usable interface.
#include "arpping.h"
#include "gevdiscovery.h"
#include "gevforceip.h"
#include "gvcp.h"
#include "ipconfig.h"

// Pause a driver makes after a repair that moved a camera, before it
// enumerates the cameras again.
constexpr int kCameraMoveSettleMs = 6000;

// The bounds of one repair, which start-up waits for. The time covers the
// whole repair: no camera is tried and no address probed after it (an
// exchange under way finishes, about 3 s at most). The moves count the
// cameras the repair tries to move: as many as a panel has.
struct GigeRepairLimits {
    int budgetMs = 20000;
    int maxMoves = 8;
};

// -1: no usable interface (or not on the panel); 0: no device discovered;
// otherwise the number of devices whose move was acknowledged (0 when none
// needed moving). The discovery waits up to a second for the answers, less
// once every camera of expectedSerials (serial numbers) has answered; the
// driver's repair expects the cameras of the stored positions (gSerialNB).
// Blocks its caller: up to about 1 s when nothing needs moving,
// about 1 s per camera moved, at most about 7 s per camera that cannot be
// moved (five address probes and a force-IP command without answer), and
// never much beyond the limits; the cameras left untried are logged.
int RepairAllCameraIP();
int RepairAllCameraIP(const GigeRepairLimits& limits, const QStringList& expectedSerials = {});

// ---------------------------------------------------------------------------
// The older repair through the camera-control library (MvCameraControl).
// Nothing calls it; it is kept beside the current repair. Like that one it
// reaches into the shop network (pings, force-IP commands), so it runs only on
// the panel. Addresses are IPv4 in host byte order unless said otherwise.
#include "mvcameracontrolapi.h"

#include <QString>
#include <functional>

constexpr int kMaxNetInfo = 64;

struct _NET_INFO {
    char name[16];
    unsigned int nIp;
    unsigned int nMask;
};

struct _ALL_NET_INFO {
    int nCount = 0;
    _NET_INFO info[kMaxNetInfo];
};

// Reads every IPv4 interface (at most 64); their number, or -1 when the
// interface list cannot be read.
int GetNetInfo(_ALL_NET_INFO* all);
// The mask of the interface whose address is localIp; fallback when none is.
unsigned int GetMaskFromIp(const _ALL_NET_INFO& all, unsigned int localIp, unsigned int fallback);

// Looks for a free host number in the /24 network `base` (last byte 0):
// start, start + 1 .. 254, then start - 1 .. 1. A start of 0 begins at 1, a
// start of 255 or more at 254. Stores the first free address (or the last one
// tried) in *out and returns whether one was free.
bool bChooseNoUseIp(unsigned int base, unsigned int start, unsigned int* out);
// The same with another test of "free" (for tests: no ping leaves the machine).
bool bChooseNoUseIp(unsigned int base, unsigned int start, unsigned int* out,
                    const std::function<bool(const char*)>& isFree);
// True when a ping of the address ran and no answer came.
bool IsFreeIp(const char* address);
// Runs a command line through the shell; its standard output, empty when it
// could not be started.
QString execCommand(const char* command);
// The dotted address in network order; 0 for a text that is no address.
unsigned int getIntIp(const char* address);
// The dotted text of a host-order address written into buffer (at least 16
// bytes); returns buffer.
char* getStrIp(unsigned long address, char* buffer);
// Creates a handle for the device, forces the address and destroys the
// handle; true only when all three steps succeed.
bool DoForceIp(MV_CC_DEVICE_INFO* device, unsigned int ip, unsigned int mask, unsigned int gateway);
// The number of devices enumerated minus those reachable or moved; -1 when
// the interfaces cannot be read or off the panel.
int EnsureDeviceReach();
