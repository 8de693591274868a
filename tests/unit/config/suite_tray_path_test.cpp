/*
 * Checks how the tray program's path is built from the suite folder, above all at the folder
 * lengths where the result turns empty.
 */
#include "config/suite_tray_path.h"

#include <gtest/gtest.h>

namespace {

std::wstring FolderOf(size_t length, bool trailingSlash) {
    // The 3 stands for "C:\" and the 1 for the closing slash, so FolderOf(259, true) is 3 + 255 +
    // 1 characters.
    std::wstring folder = L"C:\\" + std::wstring(length - 3 - (trailingSlash ? 1 : 0), L'f');
    if (trailingSlash) folder += L'\\';
    return folder;
}

TEST(SuiteTrayPath, LengthRules) {
    const std::wstring tray = L"safemon\\Rerevurev.exe";
    EXPECT_EQ(config::SuiteTrayPathFor(L""), L"");
    EXPECT_EQ(config::SuiteTrayPathFor(L"C:\\Suite"), L"C:\\Suite\\" + tray);
    EXPECT_EQ(config::SuiteTrayPathFor(L"C:\\Suite\\"), L"C:\\Suite\\" + tray);
    EXPECT_EQ(config::SuiteTrayPathFor(FolderOf(259, false)), L"");  // no room for the "\"
    // The limit applies to the folder with its slash, not to the whole path: 259 characters pass,
    // and the tray name still follows.
    EXPECT_EQ(config::SuiteTrayPathFor(FolderOf(259, true)), FolderOf(259, true) + tray);
    EXPECT_EQ(config::SuiteTrayPathFor(FolderOf(258, false)), FolderOf(258, false) + L"\\" + tray);
    EXPECT_EQ(config::SuiteTrayPathFor(FolderOf(260, true)), L"");
}

}  // namespace
