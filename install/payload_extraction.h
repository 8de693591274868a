#pragma once
// Unpacking one 7z archive held in a module's resources through the suite's archive library.
#include <windows.h>

#include <string>

#include "install/extract_progress.h"

namespace install {

// Unpacks resource type/id of module into outputFolder with the loaded archive library.
// 0 on success; -1 when the library lacks CreateObject or the 7z handler, the resource is
// missing, the archive does not open, Extract fails (a cancel, an encrypted archive, an
// output file that cannot be made), an item path leaves the folder, or an item fails the
// archive's own check. Files written before a failure stay in outputFolder.
// The code ExtractArchiveResource gives when an output file could not be made or written.
constexpr int kExtractWriteFailed = -2;

int ExtractArchiveResource(const std::wstring& outputFolder, HMODULE module, const wchar_t* type, UINT id,
                           IExtractCallback* progress);

// The sum of the unpacked sizes of the files in the archive resource, from its headers;
// false when it does not open.
bool ArchiveResourceUnpackedSize(HMODULE module, const wchar_t* type, UINT id, UINT64& size);

}  // namespace install
