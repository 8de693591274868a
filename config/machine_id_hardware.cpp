/*
 * Collects text that describes the processor, one disk and one network adapter, as raw material
 * for the machine identifier. The parts are independent: one that cannot be read comes back empty
 * and does not stop the others. The disk part walks the drives, starting on each with the query
 * that needs the fewest rights, and the network part matches registry entries against the system's
 * adapter list. The first usable answer wins, so the order of attempts decides the result.
 */
#include "config/machine_id_hardware.h"

// windows.h first: the other system headers depend on it.
#include <windows.h>
// clang-format off
#include <winioctl.h>
#include <iphlpapi.h>
#include <ntddscsi.h>
// clang-format on
#include <cpuid.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/unique_handle.h"

namespace config {
namespace {

// Covers drives 0 to 15 and, at two drives a port, SCSI ports 0 to 7.
constexpr int kPhysicalDrivesTried = 16;

// Drops padding nulls as well as spaces, so a serial made of nothing else becomes empty.
std::string TrimTrailingBlanks(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string TrimLeadingBlanks(std::string text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

fw::UniqueFile OpenPhysicalDrive(int index, DWORD access) {
    wchar_t name[32];
    _snwprintf(name, 32, L"\\\\.\\PhysicalDrive%d", index);
    // _snwprintf writes no terminator when the text fills the buffer.
    name[31] = L'\0';
    return fw::UniqueFile(
        ::CreateFileW(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Storage device descriptor: works without administrator rights when opened with no access.
std::string SerialFromStorageProperty(HANDLE drive) {
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    std::vector<BYTE> buffer(4096, 0);
    DWORD returned = 0;
    // The answer must cover at least the fixed descriptor before its offset field may be read.
    if (!::DeviceIoControl(drive, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), buffer.data(),
                           static_cast<DWORD>(buffer.size()), &returned, nullptr) ||
        returned < sizeof(STORAGE_DEVICE_DESCRIPTOR))
        return {};
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    const DWORD offset = descriptor->SerialNumberOffset;
    // The offset counts from the start of the buffer. Zero means that the drive reports no serial,
    // and an offset past the returned bytes would point at data the driver did not write.
    if (offset == 0 || offset >= returned) return {};
    const char* serial = reinterpret_cast<const char*>(buffer.data() + offset);
    return TrimLeadingBlanks(std::string(serial, strnlen(serial, returned - offset)));
}

// ATA IDENTIFY words 10 to 19 hold the serial with the two bytes of each word swapped.
std::string SerialFromIdentifyWords(const BYTE* identify) {
    std::string serial;
    // Word 10 starts at byte 20; the byte pairs "BA" and "DC" become "ABCD". The caller's buffer
    // must hold at least 40 bytes.
    for (int i = 20; i < 40; i += 2) {
        serial += static_cast<char>(identify[i + 1]);
        serial += static_cast<char>(identify[i]);
    }
    return TrimLeadingBlanks(serial);
}

// SMART IDENTIFY through the disk driver (needs read/write access).
std::string SerialFromSmartIdentify(HANDLE drive, int index) {
    SENDCMDINPARAMS in = {};
    in.cBufferSize = IDENTIFY_BUFFER_SIZE;
    in.bDriveNumber = static_cast<BYTE>(index);
    in.irDriveRegs.bSectorCountReg = 1;
    in.irDriveRegs.bSectorNumberReg = 1;
    // Bit 4 selects the second device of a pair: index 2 gives 0xA0, index 3 gives 0xB0.
    in.irDriveRegs.bDriveHeadReg = 0xA0 | ((index & 1) << 4);
    in.irDriveRegs.bCommandReg = ID_CMD;
    // The structure ends in a one-byte bBuffer, so the identify data needs room of its own behind
    // it. Thanks to the zero fill, bytes the driver leaves unwritten read as padding that
    // DiskSerialPart trims.
    std::vector<BYTE> out(sizeof(SENDCMDOUTPARAMS) + IDENTIFY_BUFFER_SIZE, 0);
    DWORD returned = 0;
    if (!::DeviceIoControl(drive, SMART_RCV_DRIVE_DATA, &in, sizeof(in), out.data(),
                           static_cast<DWORD>(out.size()), &returned, nullptr))
        return {};
    return SerialFromIdentifyWords(reinterpret_cast<SENDCMDOUTPARAMS*>(out.data())->bBuffer);
}

// IDENTIFY through the SCSI miniport of older IDE controllers.
std::string SerialFromScsiMiniport(HANDLE drive, int index) {
    // One buffer serves both directions: the answer overwrites the request from member in onwards,
    // and reserved gives it the room it needs.
    struct Request {
        SRB_IO_CONTROL header;
        SENDCMDINPARAMS in;
        BYTE reserved[IDENTIFY_BUFFER_SIZE + 16];
    } request = {};
    request.header.HeaderLength = sizeof(SRB_IO_CONTROL);
    // The signature field holds exactly 8 bytes, with no terminator.
    memcpy(request.header.Signature, "SCSIDISK", 8);
    request.header.Timeout = 2;
    request.header.ControlCode = 0x1B0501;  // IOCTL_SCSI_MINIPORT_IDENTIFY
    // Counts only what follows the header.
    request.header.Length = sizeof(request) - sizeof(SRB_IO_CONTROL);
    request.in.irDriveRegs.bCommandReg = ID_CMD;
    request.in.bDriveNumber = static_cast<BYTE>(index);
    DWORD returned = 0;
    if (!::DeviceIoControl(drive, IOCTL_SCSI_MINIPORT, &request, sizeof(request), &request, sizeof(request),
                           &returned, nullptr))
        return {};
    const auto* out = reinterpret_cast<const SENDCMDOUTPARAMS*>(&request.in);
    return SerialFromIdentifyWords(out->bBuffer);
}

// Reads 6 bytes, so callers check AddressLength first. The 12 digits and the terminator fit into
// 16 characters.
std::string FormatMac(const BYTE* address) {
    char text[16];
    snprintf(text, sizeof(text), "%02X%02X%02X%02X%02X%02X", address[0], address[1], address[2], address[3],
             address[4], address[5]);
    return text;
}

std::vector<std::string> RegisteredNetworkCardServices() {
    std::vector<std::string> services;
    fw::UniqueHkey cards;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
                        0, KEY_READ, cards.put()) != ERROR_SUCCESS)
        return services;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set again for each card, because the call replaces the buffer size with the length of
        // the name it found.
        DWORD length = sizeof(name);
        if (::RegEnumKeyExA(cards.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        fw::UniqueHkey card;
        if (::RegOpenKeyExA(cards.get(), name, 0, KEY_QUERY_VALUE, card.put()) != ERROR_SUCCESS) continue;
        char service[256] = {};
        // The last byte stays zero, so a value stored without its terminator still ends inside the
        // buffer.
        DWORD bytes = sizeof(service) - 1;
        DWORD type = 0;
        if (::RegQueryValueExA(card.get(), "ServiceName", nullptr, &type, reinterpret_cast<BYTE*>(service),
                               &bytes) == ERROR_SUCCESS &&
            type == REG_SZ && service[0])
            services.push_back(service);
    }
    return services;
}

}  // namespace

std::string ProcessorPart() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return {};
    char vendor[13] = {};
    // Leaf 0 spreads the 12 vendor characters over EBX, EDX and ECX, in that order; the 13th byte
    // stays zero as the terminator.
    memcpy(vendor, &ebx, 4);
    memcpy(vendor + 4, &edx, 4);
    memcpy(vendor + 8, &ecx, 4);
    // Stays 0 if leaf 1 is unavailable, so the part then ends in ":00000000" instead of being
    // empty.
    unsigned features = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) features = edx;
    char text[64];
    snprintf(text, sizeof(text), "%s:%08x", vendor, features);
    return text;
}

std::string DiskSerialPart() {
    // A drive that cannot be opened does not end the search, so gaps in the drive numbers do no
    // harm.
    for (int index = 0; index < kPhysicalDrivesTried; ++index) {
        std::string serial;
        if (fw::UniqueFile drive = OpenPhysicalDrive(index, 0))
            serial = SerialFromStorageProperty(drive.get());
        if (serial.empty()) {
            if (fw::UniqueFile drive = OpenPhysicalDrive(index, GENERIC_READ | GENERIC_WRITE)) {
                serial = SerialFromStorageProperty(drive.get());
                if (serial.empty()) serial = SerialFromSmartIdentify(drive.get(), index);
            }
        }
        if (serial.empty()) {
            wchar_t name[32];
            // Two drives share a port: drives 4 and 5 both lead to "Scsi2:".
            _snwprintf(name, 32, L"\\\\.\\Scsi%d:", index / 2);
            name[31] = L'\0';
            fw::UniqueFile port(::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                              nullptr));
            if (port) serial = SerialFromScsiMiniport(port.get(), index);
        }
        // Trimmed before the test, so that a serial of padding alone moves the search on to the
        // next drive.
        serial = TrimTrailingBlanks(serial);
        if (!serial.empty()) return serial;
    }
    return {};
}

std::string NetworkAdapterPart() {
    ULONG size = 0;
    // This call only asks for the buffer size, so the overflow error is the expected answer and
    // any other result means there is no list to read.
    if (::GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return {};
    std::vector<BYTE> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (::GetAdaptersInfo(adapters, &size) != ERROR_SUCCESS) return {};

    // The outer loop runs over the registry entries, so their order, not that of the adapter list,
    // picks the winner.
    for (const std::string& service : RegisteredNetworkCardServices())
        for (const IP_ADAPTER_INFO* a = adapters; a; a = a->Next)
            if (a->AddressLength == 6 && _stricmp(a->AdapterName, service.c_str()) == 0)
                return FormatMac(a->Address);
    // Fallback: the first Ethernet or wireless adapter with a hardware address.
    for (const IP_ADAPTER_INFO* a = adapters; a; a = a->Next)
        if (a->AddressLength == 6 && (a->Type == MIB_IF_TYPE_ETHERNET || a->Type == IF_TYPE_IEEE80211))
            return FormatMac(a->Address);
    return {};
}

// The parts are joined without separators, and a missing one leaves no mark. GetMachineId joins
// them itself so that it can log their lengths.
std::string BuildHardwareText() { return ProcessorPart() + DiskSerialPart() + NetworkAdapterPart(); }

}  // namespace config
