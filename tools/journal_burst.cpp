// Test-side writer of the demo suite's journal: appends COUNT entries as the stand-ins do, with
// values that need quoting and are long enough that torn or interleaved entries would show.
//   journal_burst SUITE_FOLDER TAG COUNT
#include <windows.h>

#include <cwchar>
#include <string>

#include "../suite/common/journal.h"

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const std::wstring folder = argv[1];
    const std::wstring tag = argv[2];
    const unsigned long count = std::wcstoul(argv[3], nullptr, 10);
    const std::wstring padding(1500, L'x');
    for (unsigned long index = 0; index < count; ++index)
        suite::JournalEvent(folder, L"burst", L"entry",
                            {{L"tag", tag},
                             {L"index", suite::Number(index)},
                             {L"text", L"a \"quoted\" value with \\ and blanks " + tag},
                             {L"padding", padding}});
    return 0;
}
