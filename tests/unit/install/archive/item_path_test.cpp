// Archive item paths that would leave the extraction folder (and later the engine root).
#include "install/archive/item_path.h"

#include <gtest/gtest.h>

namespace {

// Sends each path through NormalizeItemPath and then IsContainedItemPath, and compares the answer
// with the table. Both kinds of separator occur, so the rules have to hold after normalizing.
// Parts made only of dots, or of a space and dots, are refused, as are a leading separator, a
// colon and the empty path, while dots within or after a name pass.
TEST(ItemPath, OnlyPathsBelowTheFolderAreAccepted) {
    const struct {
        const wchar_t* path;
        bool contained;
    } cases[] = {
        {L"bd\\Plugins\\emalware.000", true},
        {L"bd/Plugins/update_BD.txt", true},
        {L"[Content]", true},
        {L"bd\\..backup\\x.dat", true},  // dots inside a name are fine
        {L"bd\\file.", true},
        {L"", false},
        {L"..\\evil.dll", false},
        {L"bd\\..\\..\\evil.dll", false},
        {L"bd/../../evil.dll", false},
        {L"bd\\.\\x", false},
        {L"bd\\...\\x", false},
        {L"bd\\ ..\\x", false},
        {L"..", false},
        {L"\\Windows\\evil.dll", false},
        {L"/etc/evil", false},
        {L"\\\\server\\share\\evil", false},
        {L"\\\\?\\C:\\evil", false},
        {L"C:\\Windows\\evil.dll", false},
        {L"C:evil.dll", false},
        {L"bd\\file.txt:stream", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(install::IsContainedItemPath(install::NormalizeItemPath(c.path)), c.contained) << c.path;
}

}  // namespace
