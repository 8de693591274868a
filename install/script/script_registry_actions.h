#pragma once
// The action script's registry entries ("reg" and "reg2" sections).
#include <string>
#include <vector>

namespace install {

// Runs one entry split into fields (verb, root, path, then what the verb needs). An entry on
// HKCU is run once for every user profile in its place, with all its fields carried along.
// Every failure is silent.
void RunRegistryEntry(const std::vector<std::wstring>& fields);

// The per-user form of an HKCU entry: one entry per profile, root "HKU". Empty when the entry
// is not on HKCU or no profile is listed.
std::vector<std::vector<std::wstring>> ExpandForEveryUser(const std::vector<std::wstring>& fields);

}  // namespace install
