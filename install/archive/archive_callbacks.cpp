/*
 * Answers the archive library while it opens and unpacks an archive, and writes the unpacked items
 * to disk. For each item GetStream reads the path and properties, asks the progress interface and
 * hands out a file stream; PrepareOperation notes the mode; SetOperationResult finishes the file
 * and reports it. These three share the fields of the current item, so the calls must come in that
 * order, one item at a time, after Init. Password requests are always answered with E_ABORT.
 */
#include "install/archive/archive_callbacks.h"

#include <cstdio>

#include "framework/result_macros.h"
#include "framework/run_log.h"
#include "framework/unique_handle.h"
#include "framework/utf8.h"
#include "install/archive/item_path.h"
#include "install/switch/folder_tree.h"

namespace install {
namespace {

// 7-Zip keeps POSIX mode bits in the high word of archives made on POSIX systems.
constexpr UINT32 kUnixExtensionAttribute = 0x8000;

void PrintExtracting(const std::wstring& itemPath) {
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A process with no standard output gets a null handle here, and the line is dropped.
    if (!out || out == INVALID_HANDLE_VALUE) return;
    const std::string bytes = fw::ToUtf8(L"Extracting file: " + itemPath + L"\n");
    DWORD written = 0;
    ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Clears prop whether or not the read succeeded.
class ScopedPropVariant {
public:
    // Starts as VT_EMPTY, so the destructor's clear is valid even if nothing was ever read.
    ScopedPropVariant() { ::PropVariantInit(&value_); }
    ~ScopedPropVariant() { ::PropVariantClear(&value_); }
    ScopedPropVariant(const ScopedPropVariant&) = delete;
    ScopedPropVariant& operator=(const ScopedPropVariant&) = delete;
    PROPVARIANT* get() { return &value_; }
    const PROPVARIANT& operator*() const { return value_; }

private:
    PROPVARIANT value_;
};

// The failure code ends the operation instead of letting it go on with an empty password.
HRESULT NoPassword(BSTR* password) {
    if (password) *password = nullptr;
    return E_ABORT;
}

}  // namespace

// --- CArchiveOpenCallback ------------------------------------------------------------------

HRESULT CArchiveOpenCallback::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both bases bring their own IUnknown, so a request for IUnknown is answered through one fixed
    // base: COM compares that pointer to identify the object.
    if (!::IsEqualGUID(iid, IID_IUnknown) && !::IsEqualGUID(iid, sz::kIidCryptoGetTextPassword))
        return E_NOINTERFACE;
    *out = static_cast<sz::ICryptoGetTextPassword*>(this);
    AddRef();
    return S_OK;
}
ULONG CArchiveOpenCallback::AddRef() { return refs_.Add(); }
ULONG CArchiveOpenCallback::Release() { return refs_.Release(this); }
HRESULT CArchiveOpenCallback::SetTotal(const UINT64*, const UINT64*) { return S_OK; }
HRESULT CArchiveOpenCallback::SetCompleted(const UINT64*, const UINT64*) { return S_OK; }
HRESULT CArchiveOpenCallback::CryptoGetTextPassword(BSTR* password) { return NoPassword(password); }

// --- CArchiveExtractCallback ---------------------------------------------------------------

void CArchiveExtractCallback::Init(sz::IInArchive* archive, const std::wstring& outputFolder,
                                   IExtractCallback* progress) {
    errorCount_ = 0;
    refusedItem_ = false;
    archive_ = fw::ComPtr<sz::IInArchive>::Retain(archive);
    outputFolder_ = outputFolder;
    if (outputFolder_.empty() || outputFolder_.back() != L'\\') outputFolder_ += L'\\';
    progress_ = progress;
}

HRESULT CArchiveExtractCallback::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (::IsEqualGUID(iid, sz::kIidCryptoGetTextPassword))
        *out = static_cast<sz::ICryptoGetTextPassword*>(this);
    else if (::IsEqualGUID(iid, IID_IUnknown) || ::IsEqualGUID(iid, sz::kIidArchiveExtractCallback) ||
             ::IsEqualGUID(iid, sz::kIidProgress))
        *out = static_cast<sz::IArchiveExtractCallback*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}
ULONG CArchiveExtractCallback::AddRef() { return refs_.Add(); }
ULONG CArchiveExtractCallback::Release() { return refs_.Release(this); }
HRESULT CArchiveExtractCallback::SetTotal(UINT64) { return S_OK; }
HRESULT CArchiveExtractCallback::SetCompleted(const UINT64*) { return S_OK; }
HRESULT CArchiveExtractCallback::CryptoGetTextPassword(BSTR* password) { return NoPassword(password); }

// The call's result is ignored, so the count is 0 unless the archive fills it in.
UINT32 CArchiveExtractCallback::ItemCount() {
    UINT32 count = 0;
    archive_->GetNumberOfItems(&count);
    return count;
}

// Clears the previous value first, so one PROPVARIANT can serve a whole series of reads.
HRESULT CArchiveExtractCallback::ReadOptionalProperty(UINT32 index, PROPID id, VARTYPE type,
                                                      PROPVARIANT& value, bool& defined) {
    ::PropVariantClear(&value);
    defined = false;
    if (archive_->GetProperty(index, id, &value) != S_OK) return E_FAIL;
    if (value.vt == VT_EMPTY) return S_OK;
    if (value.vt != type) return E_FAIL;
    defined = true;
    return S_OK;
}

// A failed read or a wrong type of attributes, folder flag or time fails the whole item, while an
// absent one keeps its default. Size and CRC only feed the checksum report, so trouble there just
// leaves size 0 or crcDefined false.
HRESULT CArchiveExtractCallback::ReadItemInfo(UINT32 index) {
    // Starting afresh keeps the previous item's values from showing through where this item lacks
    // a property.
    item_ = ItemInfo();
    ScopedPropVariant value;
    bool defined = false;
    if (ReadOptionalProperty(index, sz::kpidAttrib, VT_UI4, *value.get(), item_.attributesDefined) != S_OK)
        return E_FAIL;
    if (item_.attributesDefined) item_.attributes = (*value).ulVal;
    if (ReadOptionalProperty(index, sz::kpidIsDir, VT_BOOL, *value.get(), defined) != S_OK) return E_FAIL;
    item_.isFolder = defined && (*value).boolVal != VARIANT_FALSE;
    if (ReadOptionalProperty(index, sz::kpidMTime, VT_FILETIME, *value.get(), item_.timeDefined) != S_OK)
        return E_FAIL;
    if (item_.timeDefined) item_.modified = (*value).filetime;
    if (ReadOptionalProperty(index, sz::kpidSize, VT_UI8, *value.get(), defined) == S_OK && defined)
        item_.size = (*value).uhVal.QuadPart;
    if (ReadOptionalProperty(index, sz::kpidCRC, VT_UI4, *value.get(), item_.crcDefined) != S_OK)
        item_.crcDefined = false;
    if (item_.crcDefined) item_.crc = (*value).ulVal;
    return S_OK;
}

// S_OK with a null stream means there is nothing to write: folders, skipped items and test runs
// are answered that way. A failure code ends the extraction.
HRESULT CArchiveExtractCallback::GetStream(UINT32 index, sz::ISequentialOutStream** outStream,
                                           INT32 askMode) {
    if (!outStream) return E_POINTER;
    *outStream = nullptr;
    // SetOperationResult acts on whatever stream is held here, and a leftover one would belong to
    // an earlier item.
    outStream_.reset();
    index_ = index;
    lastAnswer_ = kSkipItem;  // nothing is written unless this item is asked about below

    {
        ScopedPropVariant path;
        if (archive_->GetProperty(index, sz::kpidPath, path.get()) != S_OK) return E_FAIL;
        // An item with no path gets a fixed name, and a null BSTR counts as an empty path; other
        // types are errors.
        if ((*path).vt == VT_EMPTY)
            itemPath_ = L"[Content]";
        else if ((*path).vt == VT_BSTR)
            itemPath_ = NormalizeItemPath((*path).bstrVal ? (*path).bstrVal : L"");
        else
            return E_FAIL;
    }
    // Tested ahead of the askMode check, so a test run aborts on such a path as well.
    if (!IsContainedItemPath(itemPath_)) {
        // Joined verbatim it would be written, and later placed, outside the target folder.
        refusedItem_ = true;
        fw::LogStep(L"archive item %u refused: path \"%ls\" leaves the extraction folder", index,
                    itemPath_.c_str());
        return E_ABORT;
    }
    if (askMode != sz::kAskExtract) return S_OK;

    if (ReadItemInfo(index) != S_OK) return E_FAIL;
    const UINT32 count = ItemCount();
    // Without a progress interface lastAnswer_ stays kSkipItem, yet the item is still written;
    // only the reports drop out.
    if (progress_) {
        lastAnswer_ = AskExtractItem(count);
        if (lastAnswer_ == kSkipItem) return S_OK;
        if (lastAnswer_ == kAbortExtraction) return E_ABORT;
    }

    // An archive may list a file before its folder, or never list the folder. For a\b\c.txt the
    // cut at the last backslash creates a\b below the output folder.
    const size_t slash = itemPath_.find_last_of(L'\\');
    if (slash != std::wstring::npos) CreateComplexDir(outputFolder_ + itemPath_.substr(0, slash));
    outputPath_ = outputFolder_ + itemPath_;
    if (item_.isFolder) {
        CreateComplexDir(outputPath_);
        return S_OK;
    }

    WIN32_FIND_DATAW found;
    fw::UniqueFind existing(::FindFirstFileW(outputPath_.c_str(), &found));
    // Attributes are reset first because DeleteFileW refuses a read-only file.
    if (existing) {
        ::SetFileAttributesW(outputPath_.c_str(), 0);
        // The system's error ends the extraction: Extract hands it on to our caller.
        FW_RETURN_IF(!::DeleteFileW(outputPath_.c_str()), LastErrorResult(),
                     L"cannot replace %ls (error %lu)", outputPath_.c_str(), ::GetLastError());
    }
    fw::ComPtr<COutFileStream> stream(new COutFileStream());
    if (!stream->Create(outputPath_.c_str())) {
        // Converted before the log call, which may change the thread's last error.
        const HRESULT created = LastErrorResult();
        fw::LogStep(L"cannot create %ls (error %lu)", outputPath_.c_str(), ::GetLastError());
        writeFailed_ = true;
        return created;
    }
    // The library and outStream_ both hold the stream from here on, so SetOperationResult can
    // still set the time and close the file.
    stream.copy_to(outStream);
    outStream_ = std::move(stream);
    return S_OK;
}

// The mode is kept in a field because SetOperationResult is not told it.
HRESULT CArchiveExtractCallback::PrepareOperation(INT32 askMode) {
    extractMode_ = askMode == sz::kAskExtract;
    if (extractMode_) PrintExtracting(itemPath_);  // a test run writes nothing, so it names nothing
    return S_OK;
}

// The order matters: the time is set while the stream still has its file, then the handle is
// passed on or closed, then attributes are applied, and the report comes last, when the item has
// its final time and attributes.
HRESULT CArchiveExtractCallback::SetOperationResult(INT32 operationResult) {
    const bool intact = operationResult == sz::kOperationOk;
    if (!intact) {
        ++errorCount_;
        fw::LogStep(L"archive item \"%ls\" failed its check (result %d): not placed", itemPath_.c_str(),
                    static_cast<int>(operationResult));
    }
    // Copied to a field because the stream that knows of the failure is dropped below.
    if (outStream_ && outStream_->WriteFailed()) writeFailed_ = true;
    if (outStream_) {
        if (item_.timeDefined) outStream_->SetTime(item_.modified);
        // Handed on still open: its flush then overlaps the writing of the next item.
        const bool wanted =
            progress_ && intact && extractMode_ && lastAnswer_ == kExtractItem && !outStream_->WriteFailed();
        // When TakeWrittenFile returns true the receiver owns the handle and must close it; on
        // false it is closed here. If nothing was detached, the stream's own Close does it.
        const HANDLE written = wanted ? outStream_->DetachFile() : nullptr;
        if (written && !progress_->TakeWrittenFile(written) && !::CloseHandle(written))
            return LastErrorResult();
        const HRESULT closed = outStream_->Close();
        if (closed != S_OK) return closed;
    }
    outStream_.reset();
    if (extractMode_ && item_.attributesDefined) {
        UINT32 attributes = item_.attributes;
        // Keeps only the low 14 bits, which drops the mode bits and the marker itself: 0x81A48020
        // has 0x8000 set, so it becomes 0x0020, the plain archive attribute.
        if (attributes & kUnixExtensionAttribute) attributes &= 0x3FFF;
        ::SetFileAttributesW(outputPath_.c_str(), attributes);
    }
    const UINT32 count = ItemCount();
    // A damaged item is never reported, so it is never placed.
    if (progress_ && intact && extractMode_ && lastAnswer_ == kExtractItem) ReportItemExtracted(count);
    return S_OK;
}

// The receiver is not told timeDefined: an item without a time arrives with an all-zero FILETIME.
int CArchiveExtractCallback::AskExtractItem(UINT32 itemCount) {
    if (!progress_) return -1;
    return progress_->OnExtractItem(index_, itemCount, itemPath_.c_str(), item_.isFolder, &item_.modified);
}

// For a file the checksum goes out before the extracted notice; folders have none. The receiver
// must look at crcDefined, because a missing CRC is passed as 0.
int CArchiveExtractCallback::ReportItemExtracted(UINT32 itemCount) {
    if (!progress_) return -1;
    if (!item_.isFolder)
        progress_->OnItemChecksum(itemPath_.c_str(), item_.size, item_.crc, item_.crcDefined);
    progress_->OnItemExtracted(index_, itemCount, itemPath_.c_str(), item_.isFolder);
    return 0;
}

}  // namespace install
