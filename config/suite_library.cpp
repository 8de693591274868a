#include "config/suite_library.h"

#include "framework/run_log.h"

namespace config {

bool IsSuiteLibraryAvailable() { return false; }

bool CheckSuiteSignature(const std::wstring& file) {
    fw::LogStep(L"signature check of %ls: not built yet", file.c_str());
    return false;
}

}  // namespace config
