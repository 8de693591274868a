#include "app/verify_branch.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/admin_box.h"
#include "app/silent_branch.h"
#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/payload_verification.h"
#include "install/release_check.h"

namespace app {
namespace {

using config::Config;

// current is set when an installation would find the release already installed.
int Verdict(bool& current) {
    if (!Config().suiteInstalled) return config::kResultSuiteNotInstalled;
    install::CPayloadSource release;
    HMODULE module = ::GetModuleHandleW(nullptr);
    if (!Config().sourcePath.empty()) {
        // As a silent run reads it: the release decides the time comparison and what is tested.
        const int opened = ReadRelease(release);
        if (opened != config::kResultOk) return opened;
        module = release.Module();
    }
    const int preCheck = RunSilentPreChecks();
    if (preCheck != config::kResultOk) return preCheck;
    const int tested = install::VerifyPayload(module);
    if (tested != config::kResultOk) return tested;
    current = install::IsReleaseCurrent(module, Config().payloadFlags, Config().suiteFolder);
    return config::kResultOk;
}

// "VERIFY_PASSED" ("VERIFY_CURRENT" when already installed), or "VERIFY_FAILED" with the
// code filled in.
std::wstring VerdictText(int code, bool current) {
    if (code == config::kResultOk)
        return config::GetStringOrEnglish(current ? L"VERIFY_CURRENT" : L"VERIFY_PASSED");
    const std::wstring format = config::GetStringOrEnglish(L"VERIFY_FAILED");
    std::vector<wchar_t> text(format.size() + 32, L'\0');
    _snwprintf(text.data(), text.size() - 1, format.c_str(), code);
    return text.data();
}

}  // namespace

int RunVerifyBranch(bool silent) {
    fw::LogStep(L"verify: source \"%ls\"", Config().sourcePath.c_str());
    bool current = false;
    const int code = Verdict(current);
    fw::LogStep(L"verify: verdict %d%ls", code, current ? L", the release is already installed" : L"");
    if (!silent) ShowAdminBox(VerdictText(code, current));
    return code;
}

}  // namespace app
