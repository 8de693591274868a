// A base library that some other part of the process loaded already is used as it is; when it
// turns out unusable, the reference that the process holds on it must survive.
#include "config/suite_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring BesideThisProgram(const std::wstring& relative) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    return path.substr(0, path.find_last_of(L'\\') + 1) + relative;
}

// In a process of its own (the library is looked at once per process): 0 when the library
// counts as unavailable and the caller's module is still loaded afterwards.
int UseLibraryLoadedBefore(const wchar_t* kind) {
    HMODULE mine = ::LoadLibraryW(BesideThisProgram(std::wstring(kind) + L"\\Zoduvidid.dll").c_str());
    if (!mine) return 10;
    if (config::IsSuiteLibraryAvailable()) return 11;
    if (::GetModuleHandleW(config::kSuiteLibraryName) != mine) return 12;  // freed under its owner
    ::FreeLibrary(mine);
    return ::GetModuleHandleW(config::kSuiteLibraryName) ? 13 : 0;  // no reference left behind
}

TEST(PreloadedSuiteLibraryDeathTest, UnusableLibraryKeepsItsOwnersReference) {
    EXPECT_EXIT(::ExitProcess(UseLibraryLoadedBefore(L"refuse-init")), ::testing::ExitedWithCode(0), "")
        << "InitLibs refuses";
    EXPECT_EXIT(::ExitProcess(UseLibraryLoadedBefore(L"no-exports")), ::testing::ExitedWithCode(0), "")
        << "neither InitLibs nor CreateObject";
}

}  // namespace
