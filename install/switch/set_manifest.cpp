/*
 * Stores a kept set's two item lists as text, a header and then one "had " or "added " line per
 * item, and reads them back all or nothing: the caller's manifest is assigned only once every line
 * has passed.
 */
#include "install/switch/set_manifest.h"

#include "install/switch/staging_text.h"

namespace install {
namespace {

constexpr wchar_t kManifestHeader[] = L"TarvoInstallSet 1";

}  // namespace

bool WriteManifest(const std::wstring& path, const SetManifest& manifest) {
    std::wstring text = std::wstring(kManifestHeader) + L"\r\n";
    for (const std::wstring& item : manifest.had) text += L"had " + item + L"\r\n";
    for (const std::wstring& item : manifest.added) text += L"added " + item + L"\r\n";
    return WriteTextWhole(path, text);
}

bool ReadManifest(const std::wstring& path, SetManifest& manifest) {
    std::vector<std::wstring> lines;
    if (!ReadRecordLines(path, false, lines) || lines.empty() || lines[0] != kManifestHeader) return false;
    SetManifest read;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        // The cut includes the space: "added a\b.dll" is cut at 6 and gives "a\b.dll". A path
        // IsStoredItemPath refuses falls through to the failure.
        if (line.compare(0, 4, L"had ") == 0 && IsStoredItemPath(line.substr(4)))
            read.had.push_back(line.substr(4));
        else if (line.compare(0, 6, L"added ") == 0 && IsStoredItemPath(line.substr(6)))
            read.added.push_back(line.substr(6));
        else
            return false;
    }
    // A header without items fails, though WriteManifest would write one.
    if (read.Empty()) return false;
    manifest = read;
    return true;
}

}  // namespace install
