#pragma once
// ARP probe: is an IPv4 address on the interface's link taken?

// How long the probe waits for an answer.
constexpr int kArpProbeWaitMs = 1000;

// Broadcasts one ARP request for target (network order) from sourceIp and
// sourceMac (6 bytes) on the interface named interfaceName and waits about
// one second for the holder's reply. Returns 1 when nobody answered (free),
// 0 when the address is in use or the probe broke down after it was sent,
// -1 when the probe could not be made (no packet-socket permission, unknown
// interface). Only 1 means free.
int arpping(unsigned int target, unsigned int sourceIp, const unsigned char* sourceMac, const char* interfaceName);
