#pragma once
// The suite's localisation object, as the export "CreateI18N" of its "i18n.dll" hands it out.
// The suite's own components build against this same declaration, so its layout is a
// contract: append methods only.
#include <windows.h>

namespace report {

struct ISuiteI18N {
    // The folder the suite is installed in (with or without a trailing backslash).
    virtual void __stdcall SetSuiteFolder(const wchar_t* folder) = 0;
    // Writes the resource folder of the suite's current language, ending in a backslash, into
    // folder (capacity characters with the terminator); FALSE and folder empty when unknown.
    virtual BOOL __stdcall GetLanguageFolder(wchar_t* folder, DWORD capacity) = 0;
    // Destroys the object; it must not be used afterwards.
    virtual void __stdcall Release() = 0;
};

// Null when the object cannot be made.
using CreateI18NFunction = ISuiteI18N*(__cdecl*)();
constexpr char kCreateI18NExport[] = "CreateI18N";

}  // namespace report
