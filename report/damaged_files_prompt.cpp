/*
 * Supplies the parts of the damaged-files prompt: its wording, the address that reports the
 * answer, and the registry value that can switch the report off. A language setting becomes a
 * PromptLanguage through a lookup table, and TextsFor turns that into a caption and message. The
 * functions keep no state and turn failures into plain values: English, an empty address or 1.
 */
#include "report/damaged_files_prompt.h"

#include <windows.h>
#include <shlwapi.h>

#include <cwctype>

#include "config/suite_info.h"
#include "framework/unique_handle.h"
#include "report/report_parameters.h"
#include "report/url_text.h"

namespace report {
namespace {

struct LanguageName {
    const wchar_t* name;
    PromptLanguage language;
};

// Searched from top to bottom for the whole name, with no prefix matching: "es-419" is listed,
// while "es-mx" would end up as English. A new spelling needs its own row.
const LanguageName kLanguageNames[] = {
    {L"zh-tw", PromptLanguage::kTraditionalChinese},
    {L"cht", PromptLanguage::kTraditionalChinese},
    {L"zh-cn", PromptLanguage::kSimplifiedChinese},
    {L"chs", PromptLanguage::kSimplifiedChinese},
    {L"eng", PromptLanguage::kEnglish},
    {L"en", PromptLanguage::kEnglish},
    {L"ru", PromptLanguage::kRussian},
    {L"rus", PromptLanguage::kRussian},
    {L"pt-br", PromptLanguage::kPortuguese},
    {L"pt", PromptLanguage::kPortuguese},
    {L"es-419", PromptLanguage::kSpanish},
    {L"es", PromptLanguage::kSpanish},
    {L"tr", PromptLanguage::kTurkish},
    {L"trk", PromptLanguage::kTurkish},
};

// The texts end with a colon, because the caller joins the path on without a separator.
const PromptTexts kEnglish = {
    L"Tarvo Halvex",
    L"Tarvo Halvex files have been damaged. \nPlease reinstall Tarvo Halvex and scan for viruses. \n"
    L"Damaged documents: "};
const PromptTexts kRussian = {
    L"Tarvo Halvex",
    L"файлы Tarvo Halvex были повреждены, и они не являются оригинальными файлами.\n Пожалуйста "
    L"переустановите Tarvo Halvex и выполните сканирование.\nПоврежденные файлы: "};
const PromptTexts kTurkish = {
    L"Tarvo Halvex",
    L"Tarvo Halvex dosyaları zarar görmüş ve bu dosyalar orijinal değil.\n Lütfen Tarvo Halvex'yi yeniden "
    L"yükleyin ve virüs taraması yapın.\n Hasarlı dosyalar: "};
const PromptTexts kSpanish = {
    L"Tarvo Halvex",
    L"Los archivos de Tarvo Halvex han sido dañados. \nPor favor, instale de nuevo Tarvo Halvex y haga una "
    L"verificación completa. \nArchivo dañado: "};
const PromptTexts kPortuguese = {
    L"Tarvo Halvex",
    L"Os arquivos do Tarvo Halvex foram danificados. \nReinstale o Tarvo Halvex e faça uma verificação "
    L"completa. \nArquivos danificados: "};
const PromptTexts kSimplifiedChinese = {
    L"塔沃哈维克斯", L"检测到塔沃哈维克斯的文件已被损坏。\n请重新安装塔沃哈维克斯并查杀病毒。\n损坏的文件："};
const PromptTexts kTraditionalChinese = {
    L"塔沃哈維克斯", L"偵測到塔沃哈維克斯的檔案已遭損毀。\n請重新安裝塔沃哈維克斯並掃描病毒。\n損毀的檔案："};

std::wstring Trim(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

}  // namespace

PromptLanguage ChoosePromptLanguage(const std::wstring& suiteLanguage) {
    std::wstring name = Trim(suiteLanguage);
    for (const LanguageName& known : kLanguageNames)
        if (::lstrcmpiW(name.c_str(), known.name) == 0) return known.language;
    return PromptLanguage::kEnglish;
}

const PromptTexts& TextsFor(PromptLanguage language) {
    switch (language) {
        case PromptLanguage::kRussian:
            return kRussian;
        case PromptLanguage::kTurkish:
            return kTurkish;
        case PromptLanguage::kSpanish:
            return kSpanish;
        case PromptLanguage::kPortuguese:
            return kPortuguese;
        case PromptLanguage::kSimplifiedChinese:
            return kSimplifiedChinese;
        case PromptLanguage::kTraditionalChinese:
            return kTraditionalChinese;
        case PromptLanguage::kEnglish:
            break;
    }
    // Also reached by a value outside the enumeration. The switch has no default, so a compiler
    // can warn about an enumerator left out.
    return kEnglish;
}

std::wstring BuildDamagedFilesReportUrl(const std::wstring& base, const std::wstring& file,
                                        bool answeredYes) {
    std::wstring name = ::PathFindFileNameW(file.c_str());
    if (name.empty() || name.back() == L'\\') return {};
    ReportParameters p = CurrentReportParameters();
    // The values fill the placeholders in order. Only name is escaped here, because the fields of
    // p arrive escaped and a second pass would encode their percent signs again.
    return base + FillUrlFormat(
                      L"nosign.htm?f=%s&re=%s&mid=%s&ver=%s&lan=%s&os=%s&ch=%s",
                      {EscapeQueryValue(name), answeredYes ? L"y" : L"n", p.mid, p.ver, p.lan, p.os, p.ch});
}

unsigned long ReadUserExperience() {
    fw::UniqueHkey key;
    // KEY_WOW64_32KEY selects the 32-bit registry view, so a 64-bit build reads the same key as a
    // 32-bit one.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\TarvoHalvex\\Experience", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_32KEY, key.put()) != ERROR_SUCCESS)
        return 1;
    DWORD value = 0, type = 0, size = sizeof(value);
    // The size alone would not do: a REG_SZ "0" with its terminator also takes 4 bytes and would
    // read as 48. A longer value fails with ERROR_MORE_DATA and gives 1 as well.
    if (::RegQueryValueExW(key.get(), L"UserExperience", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                           &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return 1;
    return value;
}

}  // namespace report
