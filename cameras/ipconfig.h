#pragma once
// The interfaces of this computer and the GigE devices discovered on them:
// checks whether each device can be reached from its interface and moves the
// ones that cannot to a free address of the interface's subnet. Made for one
// repair and deleted at its end.
#include "gvcp.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <string>
#include <vector>

class CGevDiscovery;
class CGevForceIp;

// A device described as texts.
struct MV_GE_DEV_INF_ {
    char ipAddress[64];
    char subnetMask[64];
    char defaultGateway[64];
    char macAddress[64];
    char manufacturerText[64]; // the maker's text from byte 188 of the acknowledge
    char modelName[64];
    char serialNumber[64];
    char linkSpeed[64];        // "1000M", "100M" or "10M"
    char state[64];            // "IDLE" or "BUSY"
};

// Reads a dotted address ("%d.%d.%d.%d"): 1 and the four bytes when all four
// numbers were read and each lies in 0..255, else 0.
int GetIpFromString(const char* text, unsigned char* bytes);

// Whether a device at devIp/devMask can be reached from an interface at
// ifIp/ifMask (all host byte order): it is not at the interface's own address,
// its network by its own mask is the interface's network, and it is neither
// the network's nor the broadcast address of that network.
bool IsDeviceReachable(unsigned int ifIp, unsigned int ifMask, unsigned int devIp, unsigned int devMask);

// Draws a host address for the interface's network (host byte order): each of
// four bytes is 10..254, and the host part (NOT mask) is taken from them.
// Draws again while the candidate is the interface's own address, the
// network's or broadcast address, or in excluded; 0 after 100 draws in vain.
unsigned int DrawCandidateIp(unsigned int ifIp, unsigned int ifMask, QRandomGenerator& random,
                             const std::set<unsigned int>& excluded = {});

class CIpConfig {
public:
    static constexpr int kMaxInterfaces = 32;
    static constexpr int kMaxDevices = kMaxInterfaces * 250;
    static constexpr int kMaxTries = 5;
    // How long the devices get to answer a discovery at most: a camera busy
    // with its start, or a loaded panel, can answer later than a fifth of a
    // second, and a camera not found stays unrepaired until the next start.
    static constexpr int kDiscoveryWindowMs = 1000;
    // How often the answers are looked at within the window.
    static constexpr int kDiscoveryLookMs = 20;
    static constexpr const char* kManufacturerFilter = "F622";

    struct Interface {
        std::string name;
        unsigned char mac[6];
        unsigned int ip;   // network order
        unsigned int mask; // network order
    };

    CIpConfig();
    ~CIpConfig();
    CIpConfig(const CIpConfig&) = delete;
    CIpConfig& operator=(const CIpConfig&) = delete;

    // True when DeviceEnumeInit found at least one interface.
    bool Init();
    // Lists the usable IPv4 interfaces (at most 32) and starts a discovery on
    // each; returns their number.
    int DeviceEnumeInit();
    // Discovers the devices on every interface into the device table;
    // returns their number. Waits for the answers up to kDiscoveryWindowMs
    // (and not past the deadline), and no longer once every serial number of
    // expectedSerials has answered on some interface; with none expected,
    // the whole window.
    int RefreshDevList(const QStringList& expectedSerials = {});
    // Copies the device table into out (room for kMaxDevices); returns its size.
    int GetDeviceList(MV_GE_DISCOVERY_ACK_* out) const;
    // The reachability test; false for an index outside the table.
    bool IsDevIPValid(int device) const;
    // Probes up to five random addresses of the device's interface subnet and
    // moves the device to the first one nobody holds. True when the device
    // acknowledged the move. A probe that cannot be made stops the move, and
    // so does the deadline: no probe starts after it.
    bool AutoSetIpAddr(int device);
    // When the repair must end; never until set.
    void setDeadline(QDeadlineTimer deadline) { m_deadline = deadline; }
    // "GigE camera <MAC> at <address> on <interface>", for the log.
    QString describeDevice(int device) const;
    // Moves a device to the given dotted addresses; true when acknowledged.
    bool SetIpAddr(int device, const char* ip, const char* mask, const char* gateway);
    // Describes a device as texts; false for an index outside the table.
    bool GetDevInfo(int device, MV_GE_DEV_INF_* info);

    int interfaceCount() const { return static_cast<int>(m_interfaces.size()); }
    const Interface& interfaceAt(int i) const { return m_interfaces[static_cast<size_t>(i)]; }
    int deviceCount() const { return static_cast<int>(m_devices.size()); }
    const MV_GE_DISCOVERY_ACK_& deviceAt(int i) const { return m_devices[static_cast<size_t>(i)].ack; }
    int deviceInterface(int i) const { return m_devices[static_cast<size_t>(i)].iface; }

private:
    struct Device {
        MV_GE_DISCOVERY_ACK_ ack;
        int iface;
    };

    void dropDiscovery();
    // Copies the lists of the interfaces, in interface order, into the
    // device table.
    void collectDevices();
    // The serial numbers of expected that no device of the table has.
    QStringList missingSerials(const QStringList& expected) const;
    bool forceIp(int device, const unsigned char* ip, const unsigned char* mask, const unsigned char* gateway);

    std::vector<std::unique_ptr<CGevDiscovery>> m_discovery; // one per interface
    std::unique_ptr<CGevForceIp> m_forceIp;                 // replaced before each command
    std::vector<Interface> m_interfaces;
    std::vector<Device> m_devices;
    std::set<unsigned int> m_given; // addresses handed out by this repair (host order)
    QDeadlineTimer m_deadline {QDeadlineTimer::Forever};
};
