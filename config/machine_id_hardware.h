#pragma once
// The parts of the hardware text the machine identifier is derived from. Each part is empty
// when its query cannot be answered (no such device, no rights, a system that does not know
// the query); the others still count.
#include <string>

namespace config {

// CPUID leaf 0 vendor and leaf 1 EDX feature bits, "%s:%08x".
std::string ProcessorPart();

// The serial number of the first physical disk that answers one of the query methods, trailing
// blanks removed.
std::string DiskSerialPart();

// The MAC address of a network adapter, "%02X" six times: first the adapters registered under
// NetworkCards, then any Ethernet-like adapter.
std::string NetworkAdapterPart();

// Processor, disk and network parts in that order.
std::string BuildHardwareText();

}  // namespace config
