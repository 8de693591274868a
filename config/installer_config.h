#pragma once
// The process-wide configuration: embedded texts and times, the chosen language and its
// string table, the suite folder and the run flags. Written on the entry thread before other
// threads start (later only by the language switch and the silent worker's construction,
// both on the entry thread); read from anywhere afterwards.
#include <windows.h>

#include <cstdint>
#include <string>

#include "config/ini_document.h"
#include "config/release_values.h"

namespace config {

class CInstallerConfig {
public:
    // Reads the embedded resources of module (null: the program) and chooses the language.
    // False when the chosen language has no section (the program then ends with
    // kResultNoLanguageSection).
    bool Load(HMODULE module = nullptr);

    // Makes release the one the run installs: its payload flags, database times and identity
    // replace those read so far; its report setting adds to the program's and /noreport.
    // A silent run adopts an empty release first, so that a run that never read its /src
    // describes no databases.
    void AdoptRelease(const ReleaseValues& release);

    IniSection strings;  // the active language's texts
    bool loadResult = false;
    CIniDocument texts;  // FILE 502
    CIniDocument times;  // FILE 506
    std::wstring language;
    std::wstring activeLanguage;
    std::wstring suiteFolder;
    std::wstring errorLink;
    bool suiteInstalled = false;
    bool silent = false;
    bool showSuite = false;
    bool essentialEdition = false;
    // The release's databases (the program's own until AdoptRelease).
    uint32_t payloadFlags = 0;
    bool deltaRelease = false;  // FILE 520: the release is a delta (install/delta/delta_manifest.h)
    std::wstring firstEngineTime = L"0";
    std::wstring secondEngineTime = L"0";
    unsigned long releaseIdentity = 0;
    std::wstring sourcePath;
    // No report request of any kind: the switch /noreport, or "no_report" of section
    // "default" in FILE 502 not 0.
    bool noReport = false;
};

// The one configuration object of the process.
CInstallerConfig& Config();

// The language every text falls back to.
constexpr wchar_t kFallbackLanguage[] = L"en";

// Texts and numbers of the active language; a key that language lacks or leaves empty gives
// the English text of the same key, and a key English lacks too gives "" and 0.
std::wstring GetString(const std::wstring& key);
int GetInt(const std::wstring& key);
// The same as GetString (every lookup falls back to English), kept for its callers.
std::wstring GetStringOrEnglish(const std::wstring& key);

}  // namespace config
