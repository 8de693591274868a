/*
 * Builds the table of report addresses that is looked up by slot number. A load finds the suite's
 * settings file, checks it, maps it as data and copies its strings into the entries, joining fixed
 * page formats to one of two base addresses and taking other entries whole from the file. One
 * table serves the process: InitReportUrls fills it under a once flag, and ReportUrls triggers the
 * same fill if nothing did so earlier. When the load fails, the table keeps just its default base
 * and empty entries.
 */
#include "report/url_table.h"

#include <mutex>

#include "config/installer_config.h"
#include "config/suite_info.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "report/launch_hooks.h"
#include "report/url_settings_file.h"

namespace report {
namespace {

constexpr UINT kBaseString = 1001;
constexpr UINT kSecondBaseString = 114;

enum class BaseKind { kFirst, kSecond };

struct PageFormat {
    int slot;
    BaseKind base;
    const wchar_t* format;
};

// LoadFrom uses slot as an unchecked index into entries_, so each one here and in kWholeEntries
// must stay below kSlotCount. The order of a format's placeholders is the order in which callers
// must pass their values.
const PageFormat kPageFormats[] = {
    {5, BaseKind::kFirst, L"main.htm?"},
    {6, BaseKind::kFirst, L"tray.htm?m=%s&cs=%s&a=%s&?"},
    {7, BaseKind::kFirst, L"ins.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {8, BaseKind::kFirst,
     L"uni.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s&cpu=%s&ram=%s&protect=%s&ttl=%s&avp=%s&scan=%s&moni=%s"},
    {9, BaseKind::kFirst, L"up.htm?mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {10, BaseKind::kFirst, L"off_vdb.htm?dt=%s&dv=%s&prod=%s&mid=%s&ver=%s&lan=%s&os=%s&ch=%s"},
    {11, BaseKind::kFirst, L"feature.htm?id=%d&"},
    {12, BaseKind::kFirst, L"pmode.htm?m=%s&cs=%s&"},
    {13, BaseKind::kFirst, L"vs.htm?m=%s&"},
    {14, BaseKind::kFirst, L"wifi.htm?f=%s&r=%s&c=%s&"},
    {15, BaseKind::kFirst, L"fb.htm?a=%s&s=%s&"},
    {16, BaseKind::kFirst, L"checkup.htm?a=%s&"},
    {20, BaseKind::kFirst, L"wd.htm"},
    {21, BaseKind::kFirst, L"wdpaypro.htm"},
    {25, BaseKind::kFirst, L"instcomp.htm?soft=20130127&status=%d&mid=%s"},
    {26, BaseKind::kSecond, L"safe/instcomp.htm?soft=6701&status=%d&mid=%s"},
    {27, BaseKind::kSecond, L"safe/instcomp.htm?soft=6701&status=%d&sda=%d&mid=%s"},
    {28, BaseKind::kSecond, L"safe/instcomp.htm?soft=6701&status=%d&sda=%d&sdb=%d&mid=%s"},
    {29, BaseKind::kFirst, L"ws_ff.htm?s=%s&"},
    {30, BaseKind::kFirst, L"err.htm?mod=sp&code=10&mid=%s&ver=%s&lan=%s&os=%s&ch=%s&rn=%s"},
    {31, BaseKind::kFirst, L"engine.htm?t=%s&s=%d&"},
    {32, BaseKind::kFirst, L"filemon.htm"},
    {33, BaseKind::kFirst, L"hips.htm"},
    {61, BaseKind::kFirst, L"toolbox.htm?id=%d&"},
    {63, BaseKind::kFirst, L"toolboxmodule.htm?id=%d&status=%d&"},
    {66, BaseKind::kFirst, L"dumpuper.htm?stack=%s&ver=%s&queryResponse=%s&sendResponse=%s"},
    {67, BaseKind::kFirst, L"src.htm"},
};

// Entries the settings file gives whole: slot and string id.
struct WholeEntry {
    int slot;
    UINT string;
};

// Slot 62 reads the same string id as kBaseString. If the module lacks that string, slot 62
// becomes empty while base_ keeps its default.
const WholeEntry kWholeEntries[] = {
    {18, 161}, {19, 162}, {22, 163}, {23, 164}, {24, 165}, {34, 3201}, {35, 202},  {36, 203},  {37, 301},
    {38, 401}, {39, 402}, {40, 403}, {41, 404}, {42, 405}, {43, 406},  {44, 501},  {45, 502},  {46, 503},
    {47, 504}, {48, 505}, {49, 506}, {50, 507}, {51, 508}, {52, 601},  {53, 701},  {54, 901},  {55, 902},
    {56, 801}, {57, 802}, {58, 803}, {59, 804}, {60, 805}, {62, 1001}, {64, 3000}, {65, 3001},
};

// The string's text; false when the module has no such string.
bool ReadString(HMODULE module, UINT id, std::wstring& text) {
    // With a zero length LoadStringW hands out a pointer into the resource itself, so strings
    // of any length are read whole.
    const wchar_t* resource = nullptr;
    int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&resource), 0);
    // LoadStringW returns 0 for a missing string, and text is then left as it was; LoadFrom relies
    // on this to keep the default base.
    if (length <= 0 || !resource) return false;
    // Strings in the resource are counted, not null-terminated, so the length has to be passed
    // along.
    text.assign(resource, static_cast<size_t>(length));
    return true;
}

std::wstring StringOrEmpty(HMODULE module, UINT id) {
    std::wstring text;
    ReadString(module, id, text);
    return text;
}

std::wstring EmbeddedDefaultBase() {
    return config::Config().texts.GetValue(L"default", L"report_base", L"");
}

struct ProcessTable {
    // Kept beside the table so that the flag lives exactly as long as what it guards.
    std::once_flag once;
    CReportUrlTable table;
};

ProcessTable& TheProcessTable() {
    // Never destroyed: a report thread that outlives the entry point may still read it.
    static ProcessTable* table = new ProcessTable();
    return *table;
}

}  // namespace

CReportUrlTable::CReportUrlTable(std::wstring defaultBase)
    : base_(std::move(defaultBase)), entries_(kSlotCount) {}

void CReportUrlTable::LoadFrom(HMODULE settings) {
    ReadString(settings, kBaseString, base_);
    std::wstring secondBase = StringOrEmpty(settings, kSecondBaseString);
    // base_ must be read before this loop, because each entry takes its own copy. Slot 26, for
    // example, gets string 114 as base and "safe/instcomp.htm?..." as format. Slots 0 to 4 and 17
    // are in neither list and stay empty.
    for (const PageFormat& page : kPageFormats)
        entries_[page.slot] = {page.base == BaseKind::kFirst ? base_ : secondBase, page.format};
    for (const WholeEntry& whole : kWholeEntries)
        entries_[whole.slot] = {StringOrEmpty(settings, whole.string), {}};
}

bool CReportUrlTable::LoadFromSuite(const std::wstring& suiteFolder) {
    std::wstring file = FindUrlSettingsFile(suiteFolder);
    FW_RETURN_IF(file.empty(), false, L"url settings: no settings file below %ls", suiteFolder.c_str());
    FW_RETURN_IF(!IsTrustedSuiteFile(file), false, L"url settings: %ls refused by the trust check",
                 file.c_str());
    fw::UniqueModule module(::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    FW_RETURN_IF(!module, false, L"url settings: %ls cannot be loaded (error %lu)", file.c_str(),
                 ::GetLastError());
    // Every text is copied into the table's own strings, so nothing in it points into the module
    // once this function ends.
    LoadFrom(module.get());
    fw::LogStep(L"url settings: %ls, report base %ls", file.c_str(), base_.c_str());
    return true;
}

// The reference for a slot outside 0 to 67 is to a shared empty entry, so callers can test empty()
// without checking the range first.
const UrlEntry& CReportUrlTable::Entry(int slot) const {
    static const UrlEntry kNone;
    return slot >= 0 && slot < kSlotCount ? entries_[slot] : kNone;
}

void InitReportUrls(const std::wstring& suiteFolder) {
    ProcessTable& process = TheProcessTable();
    // Threads arriving during the first fill wait here until it is complete. The result of
    // LoadFromSuite is not kept, so a failed load is not tried again.
    std::call_once(process.once, [&] {
        process.table = CReportUrlTable(EmbeddedDefaultBase());
        process.table.LoadFromSuite(suiteFolder);
    });
}

const CReportUrlTable& ReportUrls() {
    // The folder matters only if this is the call that fills the table; afterwards it is ignored.
    InitReportUrls(config::SuiteInfo().suiteFolder);
    return TheProcessTable().table;
}

}  // namespace report
