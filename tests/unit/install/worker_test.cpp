// The installation worker end to end inside one process: the work folder, the unpacking codes,
// the placement with its progress messages, and the start command on the worker's own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/archive_library.h"
#include "install/install_proc.h"
#include "install/interactive_worker.h"
#include "install/progress.h"
#include "install/switch/restart_pending.h"
#include "install/suite_control/setup_marker.h"
#include "install/work_folder.h"
#include "install_test_support.h"

namespace {

using installtest::ArchiveModule;
using installtest::ReadFileBytes;
using installtest::SuiteFixture;
using installtest::TempFolder;

// A window on the test thread that records the progress values posted to it.
class ProgressRecorder {
public:
    ProgressRecorder() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"ProgressRecorder";
        ::RegisterClassW(&wc);
        window = ::CreateWindowW(L"ProgressRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                                 nullptr);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ProgressRecorder() { ::DestroyWindow(window); }

    // Pumps until 100 arrives or timeoutMs passes.
    void PumpUntilDone(DWORD timeoutMs) {
        const DWORD start = ::GetTickCount();
        while ((values.empty() || values.back() != 100) && ::GetTickCount() - start < timeoutMs) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            Drain();
        }
    }
    void Drain() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }

    HWND window = nullptr;
    std::vector<int> values;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ProgressRecorder*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_COMMAND && LOWORD(wParam) == install::ID_INSTALL_PROGRESS) {
            EXPECT_EQ(HIWORD(lParam), 100) << "the scale";
            self->values.push_back(LOWORD(lParam));
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
};

// The step log of the test's scope, read back as text.
class StepLog {
public:
    explicit StepLog(const TempFolder& folder) : path_(folder / L"steps.log") { fw::OpenRunLog(path_); }
    ~StepLog() { fw::CloseRunLog(); }
    std::string Text() const {
        std::ifstream in(path_.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::wstring path_;
};

// Holds whoever calls Wait inside it until Release; Entered tells when someone is there.
class Gate {
public:
    Gate() : entered_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), open_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() {
        Release();
        ::CloseHandle(entered_);
        ::CloseHandle(open_);
    }
    void Wait() const {
        ::SetEvent(entered_);
        ::WaitForSingleObject(open_, 60000);
    }
    bool Entered(DWORD timeoutMs) const { return ::WaitForSingleObject(entered_, timeoutMs) == WAIT_OBJECT_0; }
    void Release() const { ::SetEvent(open_); }

private:
    HANDLE entered_, open_;
};

// A worker whose thread unpacks module's archive on WM_APP and is held inside the archive
// library's per-item callback.
class HeldWorker : public install::CInstallProc {
public:
    HeldWorker(HMODULE module, const Gate& gate) : module_(module), gate_(gate) {}
    ~HeldWorker() override {
        gate_.Release();
        StopThread(INFINITE);
    }
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_APP) return CInstallProc::ProcessWindowMessage(window, message, wParam, lParam, result);
        ExtractArchivesFrom(module_, config::kPayloadFirstEngine);
        result = 0;
        return true;
    }
    int OnExtractItem(UINT32 index, UINT32 count, const wchar_t* path, bool isFolder, const FILETIME* time) override {
        gate_.Wait();
        return CInstallProc::OnExtractItem(index, count, path, isFolder, time);
    }

private:
    HMODULE module_;
    const Gate& gate_;
};

// A notifier whose loop is over at once, as when its window went, while the installation
// thread is held in its last call.
class VanishedNotifier : public install::ISilentNotifier {
public:
    explicit VanishedNotifier(const Gate& gate) : gate_(gate) {}
    bool Create() override { return true; }
    HWND Window() const override {
        gate_.Wait();
        return nullptr;
    }
    bool RunLoop() override { return true; }

private:
    const Gate& gate_;
};

// The deletions and renames scheduled for the next restart, as one text with zero separators.
std::wstring PendingDeletions() {
    wchar_t data[32768] = {};
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                       L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
        return {};
    return std::wstring(data, bytes / sizeof(wchar_t));
}

// A worker whose thread is held on WM_APP until the gate opens.
class WorkerHeldOnWmApp : public install::CInstallProc {
public:
    explicit WorkerHeldOnWmApp(const Gate& gate) : gate_(gate) {}
    ~WorkerHeldOnWmApp() override {
        gate_.Release();
        StopThread(INFINITE);
    }
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_APP) return CInstallProc::ProcessWindowMessage(window, message, wParam, lParam, result);
        gate_.Wait();
        result = 0;
        return true;
    }

private:
    const Gate& gate_;
};

// Starts worker's thread and has it enter its WM_APP handler, held there by gate; the thread's
// handle, or null when it did not get that far.
fw::UniqueHandleNull HoldOnWmApp(install::CInstallProc& worker, const Gate& gate) {
    if (!worker.StartThread()) return {};
    for (int i = 0; i < 500 && !worker.Window(); ++i) ::Sleep(20);  // COM starts first: slow under load
    fw::UniqueHandleNull thread(::OpenThread(SYNCHRONIZE, FALSE, worker.ThreadId()));
    if (!thread || !::PostMessageW(worker.Window(), WM_APP, 0, 0) || !gate.Entered(30000)) return {};
    return thread;
}

// Whether a block in use on the process heap begins with text (and its terminator).
bool LiveHeapBlockBeginsWith(const wchar_t* text) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HANDLE heap = ::GetProcessHeap();
    bool found = false;
    ::HeapLock(heap);
    PROCESS_HEAP_ENTRY entry = {};
    while (::HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) && entry.cbData >= bytes &&
            std::memcmp(entry.lpData, text, bytes) == 0)
            found = true;
    }
    ::HeapUnlock(heap);
    return found;
}

// SilentInstall on a thread of its own, as the entry thread runs it.
struct SilentCall {
    install::CInstallProc* worker;
    install::ISilentNotifier* notifier;
    HMODULE source;
    std::atomic<bool> returned{false};

    static DWORD WINAPI Run(void* param) {
        auto* call = static_cast<SilentCall*>(param);
        call->worker->SilentInstall(call->source, *call->notifier);
        call->returned = true;
        return 0;
    }
};

class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        install::ResetProgressMark();
        config::Config().payloadFlags = config::kPayloadFirstEngine;
        installtest::WriteTree(content.path(), installtest::SampleEngineFiles());
    }
    void TearDown() override { config::Config().payloadFlags = 0; }

    // Unpacks the sample archive into worker's extraction folder, as ExtractPayload would.
    void Unpack(install::CInstallProc& worker, const std::string& archive) {
        ASSERT_TRUE(install::LoadArchiveLibrary(suite.folder() + L"\\safemon\\7z.dll"));
        ASSERT_TRUE(::CreateDirectoryW(worker.ExtractionFolder().c_str(), nullptr));
        ArchiveModule module(scratch, {{511, archive}});
        worker.ExtractArchivesFrom(module.get(), config::kPayloadFirstEngine);
    }

    SuiteFixture suite;
    TempFolder content, scratch;
};

TEST_F(WorkerTest, TheWorkFolderIsFreshAndCleanedUpCompletely) {
    install::CInstallProc worker;
    ASSERT_EQ(worker.ResultCode(), 0);
    const std::wstring folder = worker.WorkFolder();
    EXPECT_NE(folder.find(L"\\Tarvo_install_"), std::wstring::npos) << folder;
    EXPECT_EQ(folder.back(), L'\\');
    Unpack(worker, installtest::Make7z(content.path()));
    ASSERT_EQ(worker.ResultCode(), 0);
    worker.CleanupWorkFolder();
    EXPECT_FALSE(installtest::FileExists(folder));
}

TEST_F(WorkerTest, WithoutATemporaryFolderTheDrivesAreScanned) {
    wchar_t saved[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    ::SetEnvironmentVariableW(L"TMP", L"Q:\\no\\such\\drive");
    ::SetEnvironmentVariableW(L"TEMP", L"Q:\\no\\such\\drive");
    const install::WorkFolderChoice choice = install::ChooseWorkFolder();
    ::SetEnvironmentVariableW(L"TMP", saved);
    ::SetEnvironmentVariableW(L"TEMP", saved);
    EXPECT_EQ(choice.code, 0);
    ASSERT_FALSE(choice.folder.empty());
    EXPECT_EQ(choice.folder.substr(1, 16), L":\\Tarvo_install_");
    EXPECT_EQ(choice.folder[0], choice.scannedDrive);
    ::RemoveDirectoryW(choice.folder.c_str());
}

TEST_F(WorkerTest, UnpackingCodes) {
    {
        install::CInstallProc worker;  // no FILE 511 in this program
        EXPECT_FALSE(worker.ExtractPayload(false));
        EXPECT_EQ(worker.ResultCode(), config::kResultExtractionFailed);
        worker.CleanupWorkFolder();
    }
    {
        config::Config().payloadFlags = 0;  // placeholders only: nothing to do, no code
        install::CInstallProc worker;
        EXPECT_FALSE(worker.ExtractPayload(false));
        EXPECT_EQ(worker.ResultCode(), 0);
        EXPECT_TRUE(worker.ExtractedFiles().empty());
        worker.CleanupWorkFolder();
        config::Config().payloadFlags = config::kPayloadFirstEngine;
    }
    {
        ::DeleteFileW((suite.folder() + L"\\safemon\\7z.dll").c_str());
        install::CInstallProc worker;
        EXPECT_FALSE(worker.ExtractPayload(false));
        EXPECT_EQ(worker.ResultCode(), config::kResultNoArchiveLibrary);
        worker.CleanupWorkFolder();
    }
}

TEST_F(WorkerTest, ACancelStopsTheUnpackingWith117) {
    install::CInstallProc worker;
    worker.CancelInstall();
    Unpack(worker, installtest::Make7z(content.path()));
    EXPECT_EQ(worker.ResultCode(), config::kResultExtractionFailed);
    EXPECT_TRUE(worker.ExtractedFiles().empty());
    worker.CleanupWorkFolder();
}

TEST_F(WorkerTest, AMissingUnpackedFileGives110AndTheOldSetStaysWhole) {
    installtest::WriteFileBytes(suite.EngineRoot() + L"\\bd\\Plugins\\emalware.000", "installed before");
    install::CInstallProc worker;
    Unpack(worker, installtest::Make7z(content.path()));
    ASSERT_EQ(worker.ResultCode(), 0);
    const auto files = installtest::SampleEngineFiles();
    ASSERT_EQ(worker.ExtractedFiles().size(), files.size());
    const std::wstring vanished = worker.ExtractedFiles()[2];
    ASSERT_TRUE(::DeleteFileW((worker.ExtractionFolder() + L"\\" + vanished).c_str()));

    ProgressRecorder recorder;
    worker.SetSuiteFolder(suite.folder());
    worker.SetNotifyWindow(recorder.window);
    EXPECT_FALSE(worker.RunInstall());
    recorder.Drain();
    EXPECT_EQ(worker.ResultCode(), config::kResultFileMissing);
    // The set switches as one: with a file missing nothing of it is placed.
    EXPECT_EQ(ReadFileBytes(suite.EngineRoot() + L"\\bd\\Plugins\\emalware.000"), "installed before");
    for (const auto& [relative, bytes] : files) {
        if (relative != L"bd\\Plugins\\emalware.000") {
            EXPECT_FALSE(installtest::FileExists(suite.EngineRoot() + L"\\" + relative)) << relative;
        }
    }
    EXPECT_FALSE(install::IsSetupMarkerSet());
    // Straight from 90 to 100: switches, services and the wait are skipped.
    EXPECT_EQ(recorder.values, (std::vector<int>{90, 100}));
    HKEY key = nullptr;
    EXPECT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\TarvoHalvex\\DeepScan", 0, KEY_READ, &key),
              ERROR_SUCCESS)
        << "engine switches untouched";
    worker.CleanupWorkFolder();
}

TEST_F(WorkerTest, WithoutAStagingFolderAtUnpackingTheFilesAreCopiedIntoOneBeforeTheSwitch) {
    installtest::WriteFileBytes(suite.EngineRoot() + L"\\bd\\Plugins\\emalware.000", "installed before");
    install::CInstallProc worker;
    config::Config().suiteFolder.clear();  // no engine volume known: the work folder takes the files
    Unpack(worker, installtest::Make7z(content.path()));
    config::Config().suiteFolder = suite.folder();
    ASSERT_EQ(worker.ResultCode(), 0);
    EXPECT_EQ(worker.ExtractionFolder(), worker.WorkFolder() + L"temp_files");

    worker.SetSuiteFolder(suite.folder());
    EXPECT_TRUE(worker.RunInstall());
    for (const auto& [relative, bytes] : installtest::SampleEngineFiles())
        EXPECT_EQ(ReadFileBytes(suite.EngineRoot() + L"\\" + relative), bytes) << relative;
    const std::wstring staging = suite.folder() + L"\\deepscan\\Tarvo_installer_staging\\";
    EXPECT_EQ(ReadFileBytes(staging + L"previous\\bd\\Plugins\\emalware.000"), "installed before");
    EXPECT_FALSE(installtest::FileExists(staging + L"new"));
    EXPECT_FALSE(installtest::FileExists(staging + L"journal.txt"));
    EXPECT_TRUE(install::PendingEngineReplacements(suite.folder()).empty());
    worker.CleanupWorkFolder();
}

TEST_F(WorkerTest, AFailedUnpackingPlacesNothingAndJumpsFrom90To100) {
    installtest::WriteFileBytes(suite.EngineRoot() + L"\\bd\\Plugins\\emalware.000", "installed before");
    std::string stored = installtest::Make7z(content.path(), L"-mx=0");
    stored[stored.find("MZ not really a module") + 1] ^= 0x20;  // the last file fails its check

    install::CInstallProc worker;
    Unpack(worker, stored);
    EXPECT_EQ(worker.ResultCode(), config::kResultExtractionFailed);
    EXPECT_FALSE(worker.ExtractedFiles().empty()) << "the intact items before it were unpacked";

    ProgressRecorder recorder;
    worker.SetSuiteFolder(suite.folder());
    worker.SetNotifyWindow(recorder.window);
    EXPECT_FALSE(worker.RunInstall());
    recorder.Drain();
    EXPECT_EQ(recorder.values, (std::vector<int>{90, 100}));
    EXPECT_EQ(ReadFileBytes(suite.EngineRoot() + L"\\bd\\Plugins\\emalware.000"), "installed before");
    EXPECT_FALSE(installtest::FileExists(suite.EngineRoot() + L"\\bd\\vdbup.dll"));
    EXPECT_FALSE(install::IsSetupMarkerSet());
    worker.CleanupWorkFolder();
}

TEST_F(WorkerTest, TheStartCommandInstallsOnTheWorkerThreadWithTheFullProgressSequence) {
    install::CInstallProc worker;
    Unpack(worker, installtest::Make7z(content.path()));
    ASSERT_EQ(worker.ResultCode(), 0);
    config::Config().payloadFlags = 0;  // the thread's own unpacking (from this program) has nothing to do
    ASSERT_TRUE(worker.StartThread());
    for (int i = 0; i < 500 && !worker.Window(); ++i) ::Sleep(20);  // COM starts first: slow under load

    ProgressRecorder recorder;
    EXPECT_FALSE(worker.StartInstall(recorder.window, L""));
    ASSERT_TRUE(worker.StartInstall(recorder.window, suite.folder().c_str()));
    recorder.PumpUntilDone(30000);
    worker.StopThread(10000);

    EXPECT_EQ(worker.ResultCode(), 0);
    const std::vector<int> expected = {18, 36, 54, 72, 90, 95, 96, 97, 98, 99, 100};
    EXPECT_EQ(recorder.values, expected);
    for (const auto& [relative, bytes] : installtest::SampleEngineFiles())
        EXPECT_EQ(ReadFileBytes(suite.EngineRoot() + L"\\" + relative), bytes) << relative;
    EXPECT_FALSE(install::IsSetupMarkerSet());
    worker.CleanupWorkFolder();
}

// A start command still queued when the thread quits is never handled; its buffer goes with the
// worker all the same.
TEST_F(WorkerTest, AStartCommandLeftInTheQueueIsFreed) {
    static const wchar_t kFolder[] = L"C:\\start command left in the queue";
    config::Config().payloadFlags = 0;  // the thread's own unpacking (from this program) has nothing to do
    Gate gate;
    {
        WorkerHeldOnWmApp worker(gate);
        fw::UniqueHandleNull thread = HoldOnWmApp(worker, gate);
        ASSERT_TRUE(thread);
        ASSERT_TRUE(::PostThreadMessageW(worker.ThreadId(), WM_QUIT, 0, 0));
        ASSERT_TRUE(worker.StartInstall(nullptr, kFolder));  // behind the quit
        EXPECT_TRUE(LiveHeapBlockBeginsWith(kFolder)) << "the posted buffer, before the thread ends";
        gate.Release();
        ASSERT_EQ(::WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
        worker.CleanupWorkFolder();
    }
    EXPECT_FALSE(LiveHeapBlockBeginsWith(kFolder));
}

// A worker thread that does not end within the stop's bound may be inside the archive library
// and writing into the work folder: neither goes from under it, and the log says so.
TEST_F(WorkerTest, AStopThatTimesOutLeavesTheLibraryAndTheWorkFolderToTheThread) {
    StepLog log(scratch);
    config::Config().payloadFlags = 0;  // the thread's own unpacking (from this program) has nothing to do
    ASSERT_TRUE(install::LoadArchiveLibrary(suite.folder() + L"\\safemon\\7z.dll"));
    ArchiveModule module(scratch, {{511, installtest::Make7z(content.path())}});
    Gate gate;
    HeldWorker worker(module.get(), gate);
    ASSERT_TRUE(::CreateDirectoryW(worker.ExtractionFolder().c_str(), nullptr));
    fw::UniqueHandleNull thread = HoldOnWmApp(worker, gate);
    ASSERT_TRUE(thread);

    EXPECT_FALSE(install::StopWorker(worker, 300));
    EXPECT_NE(install::ArchiveLibrary(), nullptr);
    EXPECT_TRUE(installtest::FileExists(worker.WorkFolder()));
    const std::string steps = log.Text();
    EXPECT_NE(steps.find("installation worker still running after 300 ms: archive library kept, work folder"),
              std::string::npos)
        << steps;
    std::wstring folder = worker.WorkFolder();
    folder.pop_back();
    EXPECT_NE(PendingDeletions().find(folder + L"\\temp_files\0"), std::wstring::npos) << "left to the restart";

    gate.Release();
    ASSERT_EQ(::WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.ResultCode(), config::kResultExtractionFailed) << "the stop's cancel reached the thread";
    worker.CleanupWorkFolder();
    EXPECT_FALSE(installtest::FileExists(worker.WorkFolder()));
}

// The silent installation's thread uses its worker until it returns: SilentInstall, whose
// worker lives on the caller's stack, does not return before that, however its loop ended.
TEST_F(WorkerTest, SilentInstallReturnsOnlyAfterItsThreadHasEnded) {
    StepLog log(scratch);
    Gate gate;
    VanishedNotifier notifier(gate);
    install::CInstallProc worker;
    // This program carries no archives: the thread's unpacking fails at once.
    SilentCall call{&worker, &notifier, ::GetModuleHandleW(nullptr)};
    fw::UniqueHandleNull caller(::CreateThread(nullptr, 0, &SilentCall::Run, &call, 0, nullptr));
    ASSERT_TRUE(caller);
    ASSERT_TRUE(gate.Entered(30000));
    EXPECT_EQ(::WaitForSingleObject(caller.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_FALSE(call.returned) << "returned while its thread still runs";
    EXPECT_NE(log.Text().find("silent installation thread still running after the notifier ended: waiting for it"),
              std::string::npos)
        << log.Text();

    gate.Release();
    ASSERT_EQ(::WaitForSingleObject(caller.get(), 30000), WAIT_OBJECT_0);
    EXPECT_TRUE(call.returned);
    worker.CleanupWorkFolder();
}

}  // namespace
