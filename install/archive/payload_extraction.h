#pragma once
// Unpacking one 7z archive held in a module's resources through the suite's archive library.
#include <windows.h>

#include <string>
#include <vector>

#include "install/archive/extract_progress.h"

namespace install {

// The code ExtractArchiveResource gives when an output file could not be made or written.
constexpr int kExtractWriteFailed = -2;

// Unpacks resource type/id of module into outputFolder with the loaded archive library.
// 0 on success; kExtractWriteFailed when an output file could not be made or written; -1 when
// the library lacks CreateObject or the 7z handler, the resource is missing, the archive does
// not open, Extract fails (a cancel, an encrypted archive), an item path leaves the folder, or
// an item fails the archive's own check. Files written before a failure stay in outputFolder.
// failure, when given, receives what went wrong as HRESULT (S_OK on success): the system's
// error for a missing resource or an output file that cannot be made, replaced or written,
// the library's for the rest, E_ABORT for a cancel, E_FAIL for items that failed the check.
int ExtractArchiveResource(const std::wstring& outputFolder, HMODULE module, const wchar_t* type, UINT id,
                           IExtractCallback* progress, HRESULT* failure = nullptr);

// Decodes every item of resource type/id of module and checks it against the archive's CRC
// through the library's test mode; nothing is written anywhere. 0 when all items are intact;
// -1 for the other failures of ExtractArchiveResource.
int TestArchiveResource(HMODULE module, const wchar_t* type, UINT id);

// A file of an archive as its headers list it.
struct ArchiveFileItem {
    std::wstring path;  // normalized (NormalizeItemPath), contained in the archive's folder
    UINT64 size = 0;
    UINT32 crc = 0;
    bool crcDefined = false;
};

// The files (not the folders) of the archive resource from its headers, nothing decoded.
// False when it does not open, a property has an unexpected type, or an item path would leave
// the folder it is unpacked into; files is then incomplete.
bool ListArchiveResource(HMODULE module, const wchar_t* type, UINT id, std::vector<ArchiveFileItem>& files);

// The sum of the unpacked sizes of the files in the archive resource, from its headers;
// false when it does not open.
bool ArchiveResourceUnpackedSize(HMODULE module, const wchar_t* type, UINT id, UINT64& size);

}  // namespace install
