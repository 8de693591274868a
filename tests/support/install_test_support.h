#pragma once
// Fixtures of the installation tests: private folders, real 7z archives made with 7-Zip's own
// console (beside the 7z.dll the build used, VDB_7Z_DLL), modules that carry them as
// resources, and a suite folder registered in this test prefix.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace installtest {

// A fresh folder below %TEMP%, deleted with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& relative) const { return path_ + L"\\" + relative; }

private:
    std::wstring path_;
};

void WriteFileBytes(const std::wstring& path, const std::string& bytes);  // makes the folders too
std::string ReadFileBytes(const std::wstring& path);                      // "" when missing
bool FileExists(const std::wstring& path);

// The 7z.dll under test and the console beside it, as Windows paths.
std::wstring SevenZipDll();
std::wstring SevenZipConsole();

// Runs the console with arguments in folder; its exit code (-1 when it cannot start or hangs).
int RunSevenZip(const std::wstring& arguments, const std::wstring& folder);

// Packs items (every entry of folder by default) into a solid 7z archive whose item paths are
// relative to folder. extraArguments go to the console as they are (e.g. L"-pSECRET").
std::string Make7z(const std::wstring& folder, const std::wstring& extraArguments = L"",
                   const std::wstring& items = L"*");

// Renames item from to to in an archive made with -mhc=off (same length; the header CRCs
// are made again), for item names the console refuses to store.
std::string RenameItemInPlainHeader(std::string archive, const std::wstring& from, const std::wstring& to);

// A copy of this test program whose resource FILE id holds data, loaded as a data file.
class ArchiveModule {
public:
    ArchiveModule(const TempFolder& folder, const std::vector<std::pair<UINT, std::string>>& resources);
    ~ArchiveModule();
    ArchiveModule(const ArchiveModule&) = delete;
    ArchiveModule& operator=(const ArchiveModule&) = delete;
    HMODULE get() const { return module_; }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

// A suite folder registered as App Paths "Path" of this prefix, with the archive library at
// safemon\7z.dll; the configuration points at it for the test's duration.
class SuiteFixture {
public:
    SuiteFixture();
    ~SuiteFixture();
    const std::wstring& folder() const { return folder_.path(); }
    std::wstring EngineRoot() const { return folder_.path() + L"\\deepscan\\SDEng"; }

private:
    TempFolder folder_;
};

// Archive content of a realistic shape: files below bd\ with a nested folder.
std::vector<std::pair<std::wstring, std::string>> SampleEngineFiles();
void WriteTree(const std::wstring& root, const std::vector<std::pair<std::wstring, std::string>>& files);

}  // namespace installtest
