/*
 * RunScript only logs the id it is given and reports failure; no action runs.
 */
#include "install/shell.h"

#include "framework/run_log.h"

namespace install {

CShell::CShell(const std::wstring& suiteFolder) : suiteFolder_(suiteFolder) {}

bool CShell::RunScript(const wchar_t*, UINT id) {
    fw::LogStep(L"action script %u: not built yet", id);
    return false;
}

}  // namespace install
