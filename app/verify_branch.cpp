#include "app/verify_branch.h"

#include <windows.h>
#include <shlwapi.h>

#include <string>
#include <vector>

#include "app/admin_box.h"
#include "app/silent_branch.h"
#include "config/installer_config.h"
#include "config/result_codes.h"
#include "framework/run_log.h"
#include "install/archive/payload_verification.h"

namespace app {
namespace {

using config::Config;

int Verdict() {
    if (!Config().suiteInstalled) return config::kResultSuiteNotInstalled;
    const int preCheck = RunSilentPreChecks();
    if (preCheck != config::kResultOk) return preCheck;
    const std::wstring& source = Config().sourcePath;
    if (!source.empty() && !::PathFileExistsW(source.c_str())) {
        fw::LogStep(L"verify: payload source \"%ls\" does not exist", source.c_str());
        return config::kResultSourceNotLoadable;
    }
    return install::VerifyPayload(source);
}

// "VERIFY_PASSED", or "VERIFY_FAILED" with the code filled in.
std::wstring VerdictText(int code) {
    if (code == config::kResultOk) return config::GetStringOrEnglish(L"VERIFY_PASSED");
    const std::wstring format = config::GetStringOrEnglish(L"VERIFY_FAILED");
    std::vector<wchar_t> text(format.size() + 32, L'\0');
    _snwprintf(text.data(), text.size() - 1, format.c_str(), code);
    return text.data();
}

}  // namespace

int RunVerifyBranch(bool silent) {
    fw::LogStep(L"verify: source \"%ls\"", Config().sourcePath.c_str());
    const int code = Verdict();
    fw::LogStep(L"verify: verdict %d", code);
    if (!silent) ShowAdminBox(VerdictText(code));
    return code;
}

}  // namespace app
