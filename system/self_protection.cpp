/*
 * Deals with the suite's self-protection in two independent ways: it asks the driver about a
 * process id through a device handle, and it runs the suite's own tool, turning launch result and
 * exit code into one of three outcomes.
 */
#include "system/self_protection.h"

#include "framework/unique_handle.h"

namespace sys {
namespace {

constexpr wchar_t kDevice[] = L"\\\\.\\TarvoSelfProtection";
// CTL_CODE(FILE_DEVICE_UNKNOWN, 0x813, METHOD_BUFFERED, FILE_ANY_ACCESS)
constexpr DWORD kTrustQuery = 0x0022204C;

}  // namespace

bool QuerySelfProtectionDevice(DWORD processId) {
    // FILE_ANY_ACCESS in the control code lets the query pass on a handle opened without read or
    // write access.
    fw::UniqueFile device(::CreateFileW(kDevice, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) return false;
    // Starting at 0, an answer the driver leaves unwritten counts as not trusted.
    DWORD answer = 0, returned = 0;
    if (!::DeviceIoControl(device.get(), kTrustQuery, &processId, sizeof(processId), &answer, sizeof(answer),
                           &returned, nullptr))
        return false;
    return answer != 0;
}

}  // namespace sys

#include "framework/run_log.h"
#include "system/launch.h"

namespace sys {

SelfProtectionLift LiftSelfProtection(const std::wstring& suiteFolder) {
    // The tool's path begins with a backslash, so "C:\Suite\" becomes
    // "C:\Suite\safemon\SpTool.exe" without a doubled one.
    std::wstring folder = suiteFolder;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    const std::wstring tool = folder + kSelfProtectionTool;
    if (::GetFileAttributesW(tool.c_str()) == INVALID_FILE_ATTRIBUTES) return SelfProtectionLift::kToolAbsent;
    DWORD exitCode = 1;
    const bool started = LaunchAndWait(tool, kSelfProtectionToolArguments, &exitCode);
    fw::LogStep(L"self-protection lift: %ls, exit %lu", started ? L"tool ran" : L"tool not started",
                exitCode);
    return started && exitCode == 0 ? SelfProtectionLift::kLifted : SelfProtectionLift::kFailed;
}

}  // namespace sys
