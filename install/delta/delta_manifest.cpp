/*
 * Turns the text of a delta manifest into a DeltaManifest, refusing the whole text at the first
 * record that does not fit. ReadDeltaManifest finds the resource, ParseDeltaManifest cuts it into
 * lines and fields, and CManifestParser checks each record and stores it. Steps are held back
 * until the text ends, because only then are the number of bases and the set of files known.
 * Complete then attaches them to their files, sorted for the rebuild.
 */
#include "install/delta/delta_manifest.h"

#include <algorithm>
#include <map>

#include "install/archive/carried_archives.h"
#include "install/archive/item_path.h"
#include "resources/resource_ids.h"

namespace install {
namespace {

// The manifest of a few thousand files is far below this; a larger one is not ours.
constexpr DWORD kMaxManifestBytes = 16u << 20;

// Keeps empty fields, so a missing value cannot shift the later ones: "a", tab, tab, "b" gives
// three fields. There is at least one field even for an empty line, which lets the parser read
// f[0] unchecked.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Digits only (no sign, no blanks), decimal or hexadecimal, without overflow.
bool ParseUnsigned(const std::string& text, int base, uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        // Tests before multiplying, so value cannot wrap. In decimal, 1844674407370955161 may be
        // followed by 5, which gives exactly UINT64_MAX, but not by 6: the bound then drops to
        // 1844674407370955160.
        if (digit < 0 || value > (UINT64_MAX - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base))
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    return true;
}

bool ParseCrc(const std::string& text, uint32_t& crc) {
    uint64_t value = 0;
    // Exactly eight digits, so the value fits 32 bits and the cast loses nothing: "0000001F" is
    // 31, while "1F" is refused.
    if (text.size() != 8 || !ParseUnsigned(text, 16, value)) return false;
    crc = static_cast<uint32_t>(value);
    return true;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    // Invalid UTF-8 makes the whole conversion fail and yields an empty string, rather than text
    // with replacement characters. The first call only measures; the length is passed explicitly,
    // so no terminator is counted.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                             static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &wide[0],
                          length);
    return wide;
}

bool ParsePath(const std::string& text, std::wstring& path) {
    // Normalised before the check, so the path that is tested is the one that is stored. Steps and
    // files are later matched by this same form.
    path = NormalizeItemPath(FromUtf8(text));
    return IsContainedItemPath(path);
}

bool ParseStepKind(const std::string& text, DeltaStepKind& kind) {
    if (text == "patch")
        kind = DeltaStepKind::kPatch;
    else if (text == "whole")
        kind = DeltaStepKind::kWhole;
    else if (text == "none")
        kind = DeltaStepKind::kNone;
    else
        return false;
    return true;
}

bool IsDeltaArchive(uint64_t id) {
    // Compared in 64 bits, before File narrows the number to UINT; a huge number cannot turn into
    // a valid id by truncation.
    return std::any_of(std::begin(kDeltaArchives), std::end(kDeltaArchives),
                       [id](const CarriedArchive& archive) { return archive.id == id; });
}

// Upper case is refused because the rebuild compares the stored digest as text, not as a number.
bool IsLowerHex(const std::string& text, size_t digits) {
    return text.size() == digits && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Takes the records one at a time through Line and must be closed with Complete, which makes the
// checks that need the whole text. It writes straight into the caller's manifest, which has to
// outlive it.
class CManifestParser {
public:
    explicit CManifestParser(DeltaManifest& manifest) : manifest_(manifest) {}

    bool Line(const std::vector<std::string>& f) {
        const std::string& kind = f[0];
        // The post-increment accepts the header once: the first time the count is 0 and the record
        // passes, a second header finds 1 and is refused.
        if (kind == "vdb-delta") return f.size() == 2 && f[1] == "1" && !(sawHeader_++);
        if (!sawHeader_) return false;
        if (kind == "release") return f.size() == 2 && !(manifest_.release = FromUtf8(f[1])).empty();
        if (kind == "base") return Base(f);
        if (kind == "need") return Need(f);
        if (kind == "file") return File(f);
        if (kind == "step") return Step(f);
        return false;
    }

    bool Complete() {
        if (!sawHeader_ || manifest_.bases.empty() || manifest_.release.empty()) return false;
        std::map<std::wstring, size_t> byPath;
        // emplace reports a path that is already there, so two file records for one path fail the
        // manifest.
        for (size_t i = 0; i < manifest_.files.size(); ++i)
            if (!byPath.emplace(manifest_.files[i].path, i).second) return false;
        for (const PendingStep& pending : steps_) {
            auto file = byPath.find(pending.path);
            // With two bases NewVersion() is 2, so from may be 0 or 1: step 1 leads from the last
            // base to the new set. A step whose path has no file record is refused as well.
            if (file == byPath.end() || pending.step.from >= manifest_.NewVersion()) return false;
            manifest_.files[file->second].steps.push_back(pending.step);
        }
        for (DeltaFile& file : manifest_.files) {
            // The rebuild applies steps in stored order, so they must ascend. Sorting also brings
            // duplicates side by side: 2, 0, 2 becomes 0, 2, 2, and the loop below refuses it.
            std::sort(file.steps.begin(), file.steps.end(),
                      [](const DeltaStep& a, const DeltaStep& b) { return a.from < b.from; });
            for (size_t i = 1; i < file.steps.size(); ++i)
                if (file.steps[i].from == file.steps[i - 1].from) return false;
        }
        return true;
    }

private:
    struct PendingStep {
        std::wstring path;
        DeltaStep step;
    };

    bool Base(const std::vector<std::string>& f) {
        // The base's file's SHA-256 may follow its identity: it tells people which file it was.
        if ((f.size() != 2 && f.size() != 3) || f[1].empty()) return false;
        manifest_.bases.push_back({FromUtf8(f[1]), {}});
        return true;
    }

    bool Need(const std::vector<std::string>& f) {
        uint64_t base = 0;
        BaseRequirement need;
        // The base must have been declared above this record, unlike for steps. The field count is
        // tested first, which keeps the later f[...] in range.
        if (f.size() != 5 || !ParseUnsigned(f[1], 10, base) || base >= manifest_.bases.size() ||
            !ParseUnsigned(f[2], 10, need.size) || !ParseCrc(f[3], need.crc) || !ParsePath(f[4], need.path))
            return false;
        manifest_.bases[static_cast<size_t>(base)].needs.push_back(need);
        return true;
    }

    bool File(const std::vector<std::string>& f) {
        uint64_t archive = 0;
        DeltaFile file;
        if (f.size() != 6 || !ParseUnsigned(f[1], 10, archive) || !IsDeltaArchive(archive) ||
            !ParseUnsigned(f[2], 10, file.size) || !ParseCrc(f[3], file.crc) || !IsLowerHex(f[4], 64) ||
            !ParsePath(f[5], file.path))
            return false;
        file.archiveId = static_cast<UINT>(archive);
        file.sha256 = FromUtf8(f[4]);
        manifest_.files.push_back(std::move(file));
        return true;
    }

    bool Step(const std::vector<std::string>& f) {
        uint64_t from = 0;
        PendingStep pending;
        // This limit only makes the cast to unsigned lossless; whether such a version exists is
        // decided in Complete.
        if (f.size() != 6 || !ParseUnsigned(f[1], 10, from) || from > 0xFFFF ||
            !ParseStepKind(f[2], pending.step.kind) || !ParseUnsigned(f[3], 10, pending.step.size) ||
            !ParseCrc(f[4], pending.step.crc) || !ParsePath(f[5], pending.path))
            return false;
        pending.step.from = static_cast<unsigned>(from);
        steps_.push_back(std::move(pending));  // bases may still follow: checked at the end
        return true;
    }

    DeltaManifest& manifest_;
    int sawHeader_ = 0;
    std::vector<PendingStep> steps_;
};

}  // namespace

bool ParseDeltaManifest(const char* text, size_t size, DeltaManifest& manifest) {
    // Emptied first, so nothing of an earlier parse survives. On false it holds whatever was read
    // up to the bad record.
    manifest = {};
    CManifestParser parser(manifest);
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        std::string line(text + start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Empty lines are skipped, so a closing line break or blank lines between records do no
        // harm. A last line without a line break is parsed too, since end then stops at size.
        if (!line.empty() && !parser.Line(SplitTabs(line))) return false;
        start = end + 1;
    }
    return parser.Complete();
}

DeltaManifestRead ReadDeltaManifest(HMODULE module, DeltaManifest& manifest) {
    if (!module) module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_DELTA_MANIFEST), L"FILE");
    if (!found) return DeltaManifestRead::kAbsent;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    // A resource that exists but cannot be used is damaged, not absent: absent would make the
    // caller treat the delta as a full release.
    if (!data || size > kMaxManifestBytes) return DeltaManifestRead::kDamaged;
    return ParseDeltaManifest(static_cast<const char*>(data), size, manifest) ? DeltaManifestRead::kRead
                                                                              : DeltaManifestRead::kDamaged;
}

// Several files in one archive set its bit once; a manifest without files gives 0.
uint32_t DeltaPayloadFlags(const DeltaManifest& manifest) {
    uint32_t flags = 0;
    for (const DeltaFile& file : manifest.files)
        for (const CarriedArchive& archive : kDeltaArchives)
            if (archive.id == file.archiveId) flags |= archive.bit;
    return flags;
}

}  // namespace install
