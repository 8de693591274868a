#include "install/archive/payload_extraction.h"

#include "framework/com_ptr.h"
#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "install/archive/archive_callbacks.h"
#include "install/archive/archive_library.h"
#include "install/archive/archive_streams.h"
#include "install/archive/item_path.h"

namespace install {
namespace {

// The decoder's own memory, on top of the archive that is read in place from the resource
// (left alone, the library plans multi-threaded decoding with half the machine's memory).
// 7z.dll gives each decoding thread room for an unpacked and a packed block of about four
// dictionaries each, so the payloads we pack (256 KiB dictionary, 1 MiB blocks, about 2.4 MiB
// a thread) decode on up to 13 threads within this cap, and an archive with a 16 MiB
// dictionary (about 132 MiB a thread) on one.
constexpr UINT32 kDecoderMemoryLimit = 32u << 20;

// Best effort: a library without the setting decodes with its own default.
void LimitDecoderMemory(sz::IInArchive* archive) {
    fw::ComPtr<sz::ISetProperties> settings;
    if (archive->QueryInterface(sz::kIidSetProperties, settings.put_void()) != S_OK || !settings) return;
    const wchar_t* names[] = {L"memuse"};
    PROPVARIANT values[1];
    ::PropVariantInit(&values[0]);
    values[0].vt = VT_UI4;
    values[0].ulVal = kDecoderMemoryLimit;
    settings->SetProperties(names, values, 1);
}

// The archive resource opened by the library's 7z handler, or null (the reason logged and
// its HRESULT in failure).
fw::ComPtr<sz::IInArchive> OpenArchiveResource(HMODULE module, const wchar_t* type, UINT id,
                                               HRESULT& failure) {
    HMODULE library = ArchiveLibrary();
    auto createObject =
        library ? reinterpret_cast<sz::CreateObjectFunc>(::GetProcAddress(library, "CreateObject")) : nullptr;
    failure = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    FW_RETURN_IF(!createObject, {}, L"archive library has no CreateObject");
    fw::ComPtr<sz::IInArchive> archive;
    failure = createObject(&sz::kClsid7zHandler, &sz::kIidInArchive, archive.put_void());
    if (failure == S_OK && !archive) failure = E_NOINTERFACE;
    FW_RETURN_IF(failure != S_OK, {}, L"archive library offers no 7z handler (0x%08lX)",
                 static_cast<unsigned long>(failure));

    LimitDecoderMemory(archive.get());

    fw::ComPtr<CInResStream> stream(new CInResStream());
    const bool loaded = stream->OpenResource(module, type, id);
    if (!loaded) failure = LastErrorResult();
    FW_RETURN_IF(!loaded, {}, L"archive resource %u cannot be loaded (0x%08lX)", id,
                 static_cast<unsigned long>(failure));
    fw::ComPtr<CArchiveOpenCallback> openCallback(new CArchiveOpenCallback());
    failure = archive->Open(stream.get(), nullptr, openCallback.get());
    FW_RETURN_IF(failure != S_OK, {}, L"archive resource %u does not open (0x%08lX)", id,
                 static_cast<unsigned long>(failure));
    return archive;
}

}  // namespace

namespace {

// Reads property id of item index into value; false when it is neither empty nor of type.
bool ReadItemProperty(sz::IInArchive* archive, UINT32 index, PROPID id, VARTYPE type, PROPVARIANT& value) {
    ::PropVariantClear(&value);
    return archive->GetProperty(index, id, &value) == S_OK && (value.vt == VT_EMPTY || value.vt == type);
}

}  // namespace

bool ListArchiveResource(HMODULE module, const wchar_t* type, UINT id, std::vector<ArchiveFileItem>& files) {
    files.clear();
    HRESULT failure = S_OK;
    fw::ComPtr<sz::IInArchive> archive = OpenArchiveResource(module, type, id, failure);
    if (!archive) return false;
    UINT32 count = 0;
    archive->GetNumberOfItems(&count);
    PROPVARIANT value;
    ::PropVariantInit(&value);
    bool listed = true;
    for (UINT32 i = 0; i < count && listed; ++i) {
        ArchiveFileItem item;
        listed = ReadItemProperty(archive.get(), i, sz::kpidIsDir, VT_BOOL, value);
        const bool folder = listed && value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
        listed = listed && ReadItemProperty(archive.get(), i, sz::kpidPath, VT_BSTR, value);
        if (!listed || folder) continue;
        // Named as the extraction names it.
        item.path =
            value.vt == VT_EMPTY ? L"[Content]" : NormalizeItemPath(value.bstrVal ? value.bstrVal : L"");
        listed =
            IsContainedItemPath(item.path) && ReadItemProperty(archive.get(), i, sz::kpidSize, VT_UI8, value);
        if (listed && value.vt == VT_UI8) item.size = value.uhVal.QuadPart;
        listed = listed && ReadItemProperty(archive.get(), i, sz::kpidCRC, VT_UI4, value);
        item.crcDefined = value.vt == VT_UI4;
        if (item.crcDefined) item.crc = value.ulVal;
        if (listed) files.push_back(item);
    }
    ::PropVariantClear(&value);
    archive->Close();
    FW_RETURN_IF(!listed, false, L"archive resource %u: its listing is not readable", id);
    return true;
}

bool ArchiveResourceUnpackedSize(HMODULE module, const wchar_t* type, UINT id, UINT64& size) {
    std::vector<ArchiveFileItem> files;
    if (!ListArchiveResource(module, type, id, files)) return false;
    size = 0;
    for (const ArchiveFileItem& file : files) size += file.size;
    return true;
}

namespace {

// Runs Extract over every item of the archive resource, in test mode (every item decoded and
// checked against its CRC, nothing written) or into outputFolder; ExtractArchiveResource's codes,
// with the failure's HRESULT in failure.
int RunArchiveResource(const std::wstring& outputFolder, HMODULE module, const wchar_t* type, UINT id,
                       IExtractCallback* progress, bool testMode, HRESULT& failure) {
    fw::ComPtr<sz::IInArchive> archive = OpenArchiveResource(module, type, id, failure);
    if (!archive) return -1;

    fw::ComPtr<CArchiveExtractCallback> extractCallback(new CArchiveExtractCallback());
    extractCallback->Init(archive.get(), outputFolder, progress);
    const std::wstring archiveName = std::to_wstring(id);
    if (progress) progress->OnExtractBegin(archiveName.c_str(), outputFolder.c_str());
    const HRESULT hr = archive->Extract(nullptr, 0xFFFFFFFF, testMode ? 1 : 0, extractCallback.get());
    const bool succeeded =
        hr == S_OK && extractCallback->ErrorCount() == 0 && !extractCallback->RefusedItem();
    if (progress) progress->OnExtractEnd(succeeded);
    // Extract itself succeeds when only the archive's own check failed items.
    failure = succeeded ? S_OK : hr != S_OK ? hr : E_FAIL;
    FW_RETURN_IF(!succeeded, extractCallback->WriteFailed() ? kExtractWriteFailed : -1,
                 L"archive resource %u: %ls failed (0x%08lX, %llu damaged items)", id,
                 testMode ? L"test" : L"extraction", static_cast<unsigned long>(hr),
                 static_cast<unsigned long long>(extractCallback->ErrorCount()));
    return 0;
}

}  // namespace

int ExtractArchiveResource(const std::wstring& outputFolder, HMODULE module, const wchar_t* type, UINT id,
                           IExtractCallback* progress, HRESULT* failure) {
    HRESULT result = S_OK;
    const int code = RunArchiveResource(outputFolder, module, type, id, progress, false, result);
    if (failure) *failure = result;
    return code;
}

int TestArchiveResource(HMODULE module, const wchar_t* type, UINT id) {
    HRESULT failure = S_OK;
    const int result = RunArchiveResource(std::wstring(), module, type, id, nullptr, true, failure);
    if (result == 0) fw::LogStep(L"archive resource %u: every item intact", id);
    return result;
}

}  // namespace install
