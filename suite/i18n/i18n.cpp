// Stand-in for the suite's localisation library "i18n.dll": "CreateI18N" hands out the
// localisation object, which answers the resource folder of the suite's current language,
// "i18n\<language>\" below the suite folder, the language being "language" of section "UI" of
// the suite's config.ini ("en" without one).
#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "../../report/suite_i18n.h"
#include "../common/journal.h"

namespace {

class SuiteI18N final : public report::ISuiteI18N {
public:
    void __stdcall SetSuiteFolder(const wchar_t* folder) override { folder_ = folder ? folder : L""; }

    BOOL __stdcall GetLanguageFolder(wchar_t* folder, DWORD capacity) override {
        if (!folder || capacity == 0) return FALSE;
        folder[0] = L'\0';
        if (folder_.empty()) return FALSE;
        wchar_t ini[MAX_PATH] = {};
        wchar_t language[64] = {};
        ::PathCombineW(ini, folder_.c_str(), L"config.ini");
        ::GetPrivateProfileStringW(L"UI", L"language", L"en", language, 64, ini);
        wchar_t answer[MAX_PATH] = {};
        std::wstring relative = std::wstring(L"i18n\\") + language + L"\\";
        if (!::PathCombineW(answer, folder_.c_str(), relative.c_str()) || wcslen(answer) + 1 > capacity)
            return FALSE;
        wcscpy(folder, answer);
        suite::JournalEvent(folder_, L"i18n", L"folder", {{L"path", answer}});
        return TRUE;
    }

    void __stdcall Release() override { delete this; }

private:
    std::wstring folder_;
};

}  // namespace

extern "C" __declspec(dllexport) report::ISuiteI18N* __cdecl CreateI18N() { return new SuiteI18N(); }
