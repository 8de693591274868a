/*
 * Returns a stable machine identifier, preferring the one already in the registry. GetMachineId
 * reads the stored value, collects the hardware parts only if that value fails its check, lets
 * DecideMachineId choose and then writes back what the decision asks to store. The digest and the
 * order of the parts determine a derived identifier, so a change to either gives a different one
 * wherever no usable value is stored.
 */
#include "config/machine_id.h"

#include <windows.h>

#include <cstring>

#include "config/machine_id_digest.h"
#include "config/machine_id_hardware.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"

namespace config {
namespace {

constexpr char kLiveupKey[] = "Software\\TarvoSafe\\Liveup";
constexpr char kMidValue[] = "mid";
constexpr DWORD kStoredValueBytes = 1024;

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Gives an empty string for a missing key or value, a wrong type or more than 1024 bytes; that
// fails the length check and leads to a new derivation.
std::string ReadStoredValue() {
    fw::UniqueHkey key;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kLiveupKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) !=
        ERROR_SUCCESS)
        return {};
    char value[kStoredValueBytes + 1] = {};
    DWORD bytes = kStoredValueBytes;
    DWORD type = 0;
    if (::RegQueryValueExA(key.get(), kMidValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    // The registry may hold the text with or without its terminator, so the length ends at the
    // first null or at the bytes returned.
    return std::string(value, strnlen(value, bytes));
}

// Best effort: an identifier that cannot be stored is still used for this run.
void StoreValue(const std::string& value) {
    fw::UniqueHkey key;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kLiveupKey, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                          nullptr, key.put(), nullptr) != ERROR_SUCCESS)
        return;
    ::RegSetValueExA(key.get(), kMidValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
}

}  // namespace

bool StoredMachineIdChecksOut(const std::string& stored) {
    // The length test comes first because substr throws when its start lies past the end.
    return stored.size() == 2 * kMachineIdLength &&
           EqualsIgnoringCase(stored.substr(kMachineIdLength),
                              MidDigestText(stored.substr(0, kMachineIdLength)));
}

MachineIdDecision DecideMachineId(const std::string& stored, const std::string& hardwareText) {
    if (StoredMachineIdChecksOut(stored)) return {stored.substr(0, kMachineIdLength), {}};
    // With nothing stored, a later run asks the hardware again.
    if (hardwareText.empty()) return {MidDigestText("Mid2Failed"), {}};
    const std::string identifier = MidDigestText(hardwareText);
    // 32 digits plus their 32-digit check make the 64 characters that StoredMachineIdChecksOut
    // accepts on the next run.
    return {identifier, identifier + MidDigestText(identifier)};
}

std::wstring GetMachineId(size_t maxChars, bool store) {
    const std::string stored = ReadStoredValue();
    // The hardware is only asked when the stored value does not check out.
    std::string hardware;
    if (!StoredMachineIdChecksOut(stored)) {
        const std::string processor = ProcessorPart(), disk = DiskSerialPart(),
                          network = NetworkAdapterPart();
        fw::LogStep(
            L"machine identity: stored value not usable; hardware parts: processor %u, disk %u, network %u "
            L"characters",
            unsigned(processor.size()), unsigned(disk.size()), unsigned(network.size()));
        // Keep this order the same as in BuildHardwareText, since the digest depends on it.
        hardware = processor + disk + network;
    }
    const MachineIdDecision decision = DecideMachineId(stored, hardware);
    if (store && !decision.valueToStore.empty()) StoreValue(decision.valueToStore);
    std::wstring identifier(decision.identifier.begin(), decision.identifier.end());
    // Tested after the store step, so a call with 0 can still update the registry, and before the
    // subtraction below, which would wrap around. With maxChars 10, 9 characters remain.
    if (maxChars == 0) return {};
    if (identifier.size() > maxChars - 1) identifier.resize(maxChars - 1);
    return identifier;
}

}  // namespace config
