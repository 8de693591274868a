/*
 * Prepares process-wide state for test programs that paint or open windows: a gtest environment
 * keeps GDI+ running around the tests, and a registry value tells Wine's X11 driver not to manage
 * windows. Each entry point does its work once, inside a function-local static, so it can
 * initialise a namespace-scope constant before main runs.
 */
#include "wine_test_environment.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "framework/gdiplus_flat.h"
#include "system/system_library.h"

namespace testsupport {
namespace {

class GdiplusEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(sys::LoadSystemLibraryForProcess(L"gdiplus.dll"));
        scope_ = new fw::GdiplusScope();
        ASSERT_TRUE(scope_->Started());
    }
    // Deleting null does nothing, which covers a SetUp that stopped at the library load.
    void TearDown() override { delete scope_; }

private:
    fw::GdiplusScope* scope_ = nullptr;
};

}  // namespace

bool UseGdiplus() {
    // gtest takes ownership of the environment; the comma operator turns the registration into the
    // value true.
    static const bool registered = (::testing::AddGlobalTestEnvironment(new GdiplusEnvironment), true);
    return registered;
}

bool UseUnmanagedWindows() {
    static const bool set = [] {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        // An array, not a pointer, so that sizeof counts the bytes including the terminating null
        // that REG_SZ data needs.
        const wchar_t no[] = L"N";
        ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof(no));
        ::RegCloseKey(key);
        return true;
    }();
    return set;
}

}  // namespace testsupport
