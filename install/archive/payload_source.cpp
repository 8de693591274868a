/*
 * Turns a path into a payload module that can be read for resources. OpenPayloadSource takes the
 * file lock, checks the signature and then maps the file, leaving both handles with its caller.
 * CPayloadSource::Open adds a check that the file exists, keeps the handles as members and reads
 * the release values once the module is loaded. The values are read last because they come from
 * the module's own resources.
 */
#include "install/archive/payload_source.h"

#include <windows.h>
#include <shlwapi.h>

#include "config/result_codes.h"
#include "config/suite_library.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"

namespace install {
namespace {

// Only as resources: no code of the payload source ever runs in this process.
HMODULE LoadResourceModule(const std::wstring& path) {
    // The image-resource flag maps the file with its sections laid out as in a loaded image, still
    // without running its entry point.
    HMODULE module =
        ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module &&
        ::GetLastError() == ERROR_INVALID_PARAMETER)  // systems before Vista know only the first flag
        module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module;
}

}  // namespace

int OpenPayloadSource(const std::wstring& path, fw::UniqueFile& lock, fw::UniqueModule& module) {
    lock = fw::UniqueFile(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    // The signature comes before the load, so no resource is read from a file that has not passed.
    FW_RETURN_IF(!::PathFileExistsW(path.c_str()) || !config::CheckSuiteSignature(path),
                 config::kResultBadSignature, L"payload source %ls fails the signature check", path.c_str());
    module.reset(LoadResourceModule(path));
    FW_RETURN_IF(!module, config::kResultSourceNotLoadable,
                 L"payload source %ls cannot be loaded (error %lu)", path.c_str(), ::GetLastError());
    return config::kResultOk;
}

int CPayloadSource::Open(const std::wstring& path) {
    FW_RETURN_IF(path.empty() || !::PathFileExistsW(path.c_str()), config::kResultSourceNotLoadable,
                 L"payload source \"%ls\" does not exist", path.c_str());
    const int code = OpenPayloadSource(path, lock_, module_);
    if (code != config::kResultOk) {
        // The module goes before the lock, so the file is not left mapped without its lock. After
        // a failure Module() is null again.
        module_.reset();
        lock_.reset();
        return code;
    }
    values_ = config::ReadReleaseValues(module_.get());
    fw::LogStep(L"release %ls: identity %lu, bd %ls, avira %ls, payload flags %lu, no_report %d",
                path.c_str(), values_.identity, values_.firstEngineTime.c_str(),
                values_.secondEngineTime.c_str(), static_cast<unsigned long>(values_.payloadFlags),
                values_.noReport ? 1 : 0);
    return config::kResultOk;
}

}  // namespace install
