/*
 * Chooses the closing text of an installation from its result code. FailureTextKey maps the code
 * to a language key, and FailureText looks that key up and puts the code into the text.
 */
#include "windows/install_outcome.h"

#include "config/installer_config.h"
#include "config/result_codes.h"

namespace windows {

const wchar_t* FailureTextKey(config::ResultCode code) {
    switch (code) {
        case config::kResultBadFolderPath:
        case config::kResultCannotPrepare:
            return L"ERROR_TEMPUNWRITEABLE";
        case config::kResultSuiteFolderNotWritable:
            return L"ERROR_NOTWRITEABLE";
        case config::kResultFileMissing:
        case config::kResultExtractionFailed:
            return L"ERROR_TEMPNOFILE";  // the package is damaged: download it again
        case config::kResultLowDiskSpace:
            return L"ERROR_NODISKSPACE";
        case config::kResultNotLocalDisk:
            return L"ERROR_NOUDISK";
        case config::kResultOldWindows:
            return L"ERROR_NOSUPPORTWIN2K";
        case config::kResultDatabaseNewer:
            return L"ERROR_NEWER_VERSION_INSTALLED";
        case config::kResultNotPlaced:
            return L"ERROR_NOT_PLACED";
        case config::kResultNoDeltaBase:
            return L"ERROR_DELTA_NO_BASE";
        // Code 0 has no case of its own and would land here too, so ask only about failures.
        default:
            return L"ERROR_INSTALL_FAILED";
    }
}

std::wstring FailureText(config::ResultCode code) {
    std::wstring text = config::GetString(FailureTextKey(code));
    // Replaced by search, not by a format call, so other percent signs in the language text do no
    // harm. Only the first "%d" is filled: with code 7, "failed (%d)" becomes "failed (7)". A text
    // without the mark stays as it is.
    const size_t mark = text.find(L"%d");
    if (mark != std::wstring::npos) text.replace(mark, 2, std::to_wstring(code));
    return text;
}

const wchar_t* FinishedTextKey(bool restartPending) {
    return restartPending ? L"NEED_REBOOT" : L"ID_UPDATE_PROMPT_DONE";
}

}  // namespace windows
