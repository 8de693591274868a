#pragma once
// The machine identifier that every report carries, shared with the rest of the suite through
// the registry value "mid" of HKLM\Software\TarvoSafe\Liveup (32-bit view): the identifier
// followed by its check, the digest text of the identifier.
#include <string>

namespace config {

constexpr size_t kMachineIdLength = 32;

// What a derivation decided: the identifier, and the value to store (empty: store nothing).
struct MachineIdDecision {
    std::string identifier;
    std::string valueToStore;
};

// Exactly 64 characters whose second half equals, without regard to case, the digest text
// of the first half.
bool StoredMachineIdChecksOut(const std::string& storedValue);

// The decision alone: a stored value of exactly 64 characters whose second half equals the
// digest text of its first half (without regard to case) is reused as it is; otherwise the
// identifier is the digest text of the hardware text, stored with its check, or, with no
// hardware text at all, the digest text of "Mid2Failed", not stored.
MachineIdDecision DecideMachineId(const std::string& storedValue, const std::string& hardwareText);

// Reads the stored value, derives and stores a new one when it does not check out. Returns
// the identifier cut to maxChars - 1 characters (the caller's buffer); empty when none.
// store false leaves the registry as it is.
std::wstring GetMachineId(size_t maxChars = 100, bool store = true);

}  // namespace config
