#pragma once
// The callbacks handed to the archive library's Open and Extract. No password is ever
// known, so an encrypted archive cannot be opened or unpacked.
#include <windows.h>

#include <string>

#include "framework/com_ptr.h"
#include "install/archive/archive_streams.h"
#include "install/archive/extract_callback.h"
#include "install/archive/sevenzip_interfaces.h"

namespace install {

class CArchiveOpenCallback final : public sz::IArchiveOpenCallback, public sz::ICryptoGetTextPassword {
public:
    CArchiveOpenCallback() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) override;
    HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files, const UINT64* bytes) override;
    HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

private:
    virtual ~CArchiveOpenCallback() = default;
    friend class fw::CRefCount;
    fw::CRefCount refs_;
};

// Writes every item below the output folder. Items whose path would leave that folder are
// refused (the extraction aborts), and an item whose data fail the archive's check is never
// reported as extracted; either makes Failed() true.
class CArchiveExtractCallback final : public sz::IArchiveExtractCallback, public sz::ICryptoGetTextPassword {
public:
    CArchiveExtractCallback() = default;

    // archive: the opened handler (a reference is kept); progress may be null.
    void Init(sz::IInArchive* archive, const std::wstring& outputFolder, IExtractCallback* progress);

    UINT64 ErrorCount() const { return errorCount_; }
    bool RefusedItem() const { return refusedItem_; }
    // An output file could not be made or written (the disk filled, for example).
    bool WriteFailed() const { return writeFailed_ || (outStream_ && outStream_->WriteFailed()); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) override;
    HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* completeValue) override;
    HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, sz::ISequentialOutStream** outStream,
                                        INT32 askMode) override;
    HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 askMode) override;
    HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 operationResult) override;
    HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

    // Forwarders to the progress interface; -1 when there is none.
    int AskExtractItem(UINT32 itemCount);
    int ReportItemExtracted(UINT32 itemCount);

private:
    struct ItemInfo {
        FILETIME modified = {};
        UINT32 attributes = 0;
        bool isFolder = false;
        bool attributesDefined = false;
        bool timeDefined = false;
        UINT64 size = 0;
        UINT32 crc = 0;
        bool crcDefined = false;
    };

    virtual ~CArchiveExtractCallback() = default;
    UINT32 ItemCount();
    // VT_EMPTY leaves defined false; any type but the expected one is an error (E_FAIL).
    HRESULT ReadOptionalProperty(UINT32 index, PROPID id, VARTYPE type, PROPVARIANT& value, bool& defined);
    HRESULT ReadItemInfo(UINT32 index);

    friend class fw::CRefCount;
    fw::CRefCount refs_;
    fw::ComPtr<sz::IInArchive> archive_;
    std::wstring outputFolder_;  // always ends with "\"
    std::wstring itemPath_;
    bool writeFailed_ = false;
    std::wstring outputPath_;
    bool extractMode_ = false;
    ItemInfo item_;
    fw::ComPtr<COutFileStream> outStream_;
    UINT64 errorCount_ = 0;
    bool refusedItem_ = false;
    IExtractCallback* progress_ = nullptr;
    int lastAnswer_ = kSkipItem;
    UINT32 index_ = 0;
};

}  // namespace install
