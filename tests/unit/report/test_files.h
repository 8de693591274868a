#pragma once
// Files the report tests make: scratch folders and URL settings modules with chosen strings.
#include <windows.h>

#include <map>
#include <string>

// A fresh empty folder below the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::wstring& path() const { return path_; }
    // path() joined with relative (sub folders are made).
    std::wstring Make(const std::wstring& relative) const;

private:
    std::wstring path_;
};

// Writes a resource-only style module at path holding exactly these string resources (a copy of
// this test program with its string table replaced), for LoadLibraryEx as a data file.
bool WriteSettingsModule(const std::wstring& path, const std::map<UINT, std::wstring>& strings);

bool WriteTextFile(const std::wstring& path, const std::string& utf8);
