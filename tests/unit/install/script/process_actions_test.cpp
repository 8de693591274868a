/*
 * Starts idle processes under chosen image names and checks how name lookup, the script's process
 * section and the steps run before it find and end them. The handle from StartIdleProcess tells
 * whether a process has ended without going through the lookup being tested. Pauses are visible
 * only as elapsed time, so those tests run their script through TimedScript.
 */
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <chrono>

#include "actions_fixture.h"
#include "install/suite_control/process_lookup.h"

namespace install {
namespace {

using test::EndsWithin;
using test::RunScriptText;
using test::StartIdleProcess;

// The time covers the whole script run, including the suite programs ended up front. An upper
// bound on it therefore holds only while neither of the programs in the Preamble test is running.
long long TimedScript(const std::wstring& text) {
    auto start = std::chrono::steady_clock::now();
    RunScriptText(text);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST(ProcessLookup, MatchesTrimmedImageNamesWithoutCase) {
    fw::UniqueHandleNull idle = StartIdleProcess(L"LookupTarget.exe");
    ASSERT_TRUE(idle);
    DWORD id = 0;
    EXPECT_TRUE(FindProcessId(L"  lookuptarget.EXE\t", id));
    EXPECT_EQ(id, ::GetProcessId(idle.get()));
    EXPECT_FALSE(FindProcessId(L"lookuptarget", id));  // exact on the file name
    // The id still comes from the first lookup, so the failed lookup in between must leave its
    // output untouched.
    EXPECT_TRUE(TerminateProcessById(id));
    EXPECT_TRUE(EndsWithin(idle.get(), 5000));
    // The name must no longer match although the test still holds a handle to the ended process.
    EXPECT_FALSE(FindProcessId(L"LookupTarget.exe", id));
    EXPECT_FALSE(TerminateProcessById(0));
}

// The installer may run under a name that a script entry names (the suite's "VdbUpd.exe"):
// other processes of that name still go, this one never does, whatever the verb.
TEST(ProcessLookup, NeverMatchesThisProcess) {
    wchar_t ownPath[MAX_PATH] = {};
    ASSERT_NE(::GetModuleFileNameW(nullptr, ownPath, MAX_PATH), 0u);
    const std::wstring ownName = ::PathFindFileNameW(ownPath);
    fw::UniqueHandleNull namesake = StartIdleProcess(ownName);
    ASSERT_TRUE(namesake);
    const DWORD namesakeId = ::GetProcessId(namesake.get());

    const std::vector<DWORD> ids = FindProcessIds(ownName);
    // This has to be an ASSERT: if the own id were in the list, the script further down would end
    // the test run itself.
    ASSERT_EQ(std::count(ids.begin(), ids.end(), ::GetCurrentProcessId()), 0)
        << "the script would end this test";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), namesakeId), 1);
    for (int i = 0; i < 20; ++i) {  // not just the first in snapshot order
        DWORD id = 0;
        ASSERT_TRUE(FindProcessId(ownName, id));
        ASSERT_NE(id, ::GetCurrentProcessId());
    }

    // The name goes through three routes: plain terminate, terminate with a pause, and a service
    // entry that carries it as its value.
    RunScriptText(L"[process]\ncmd1=terminate|" + ownName + L"\ncmd2=terminate_and_wait|" + ownName +
                  L"|10\n[service]\nVdbNoSuchService=" + ownName + L"\n");
    EXPECT_TRUE(EndsWithin(namesake.get(), 5000));
    EXPECT_FALSE(IsProcessRunning(ownName));
}

TEST(ProcessSection, TerminatesEveryInstanceAndPausesOnlyWhenOneWasFound) {
    fw::UniqueHandleNull first = StartIdleProcess(L"victim_a.exe");
    fw::UniqueHandleNull second = StartIdleProcess(L"victim_a.exe");
    ASSERT_TRUE(first && second);
    long long elapsed = TimedScript(L"[process]\ncmd1=terminate_and_wait|victim_a.exe|2000\n");
    EXPECT_TRUE(EndsWithin(first.get(), 5000));
    EXPECT_TRUE(EndsWithin(second.get(), 5000));
    // The third field is a pause in milliseconds. The bound is 1900 and not 2000 to leave room for
    // timer granularity.
    EXPECT_GE(elapsed, 1900);

    elapsed = TimedScript(L"[process]\ncmd1=terminate_and_wait|victim_a.exe|2000\n");  // none runs now
    EXPECT_LT(elapsed, 1900);
}

TEST(ProcessSection, SkipsEntriesWithOneFieldAndDoesNotPauseWithoutThirdField) {
    fw::UniqueHandleNull idle = StartIdleProcess(L"victim_b.exe");
    ASSERT_TRUE(idle);
    TimedScript(L"[process]\ncmd1=victim_b.exe\n");
    // An entry with one field has no verb, so the process named in it must survive.
    EXPECT_FALSE(EndsWithin(idle.get(), 500));
    long long elapsed = TimedScript(L"[process]\ncmd1=terminate_and_wait|victim_b.exe\n");
    EXPECT_TRUE(EndsWithin(idle.get(), 5000));
    EXPECT_LT(elapsed, 1900);
}

TEST(Preamble, EndsTheSuitesTrayAndMainProgram) {
    fw::UniqueHandleNull tray = StartIdleProcess(L"KvSafeTray.exe");
    fw::UniqueHandleNull main = StartIdleProcess(L"VaRazaVadi.exe");
    ASSERT_TRUE(tray && main);
    long long elapsed = TimedScript(L"[process]\n");
    // A short wait is enough here, because the script run has already paused after ending them.
    EXPECT_TRUE(EndsWithin(tray.get(), 100));
    EXPECT_TRUE(EndsWithin(main.get(), 100));
    EXPECT_GE(elapsed, 1900);  // the settling pause after a termination
}

}  // namespace
}  // namespace install
