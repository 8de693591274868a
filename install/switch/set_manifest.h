#pragma once
// The manifest of a kept set (outgoing.txt, previous.txt): for each item whether the set had
// it (its file is in the set's folder) or the switch added it (a rollback removes it).
#include <string>
#include <vector>

namespace install {

struct SetManifest {
    std::vector<std::wstring> had;
    std::vector<std::wstring> added;
    bool Empty() const { return had.empty() && added.empty(); }
};

bool WriteManifest(const std::wstring& path, const SetManifest& manifest);
// False when missing, unreadable, empty or anything in it is off (as for the journal).
bool ReadManifest(const std::wstring& path, SetManifest& manifest);

}  // namespace install
