#pragma once
// The prompt shown when a guarded launch refused a suite file, and its report.
#include <string>

namespace report {

constexpr unsigned long kDamagedFilesReportWaitMs = 4000;

enum class PromptLanguage {
    kEnglish,
    kRussian,
    kTurkish,
    kSpanish,
    kPortuguese,
    kSimplifiedChinese,
    kTraditionalChinese
};

// The message language for the suite's "language" setting (trimmed, any case); English for
// anything unknown.
PromptLanguage ChoosePromptLanguage(const std::wstring& suiteLanguage);

struct PromptTexts {
    const wchar_t* caption;
    const wchar_t* text;  // the refused path follows it
};
const PromptTexts& TextsFor(PromptLanguage language);

// The "nosign.htm" report on the report server at base for the refused file; empty when the
// path names no file.
std::wstring BuildDamagedFilesReportUrl(const std::wstring& base, const std::wstring& file, bool answeredYes);

// "UserExperience" of the suite's experience key; 1 when it cannot be read.
unsigned long ReadUserExperience();

}  // namespace report
