#pragma once
// The streams handed to the archive library: the archive read in place from a locked
// resource, and the output files it writes.
#include <windows.h>

#include "framework/com_ptr.h"
#include "framework/unique_handle.h"
#include "install/archive/sevenzip_interfaces.h"

namespace install {

// Reads a block of memory that outlives the stream (a locked resource). Seek and Read follow
// the resource stream's contract: a position past the end may be set by a relative seek, and
// reading there fails.
class CInResStream final : public sz::IInStream, public sz::IStreamGetSize {
public:
    // A fresh stream holds one reference for its creator.
    CInResStream() = default;

    // Points the stream at resource type/id of module; position 0. False when the resource
    // cannot be found, loaded or locked (the stream stays empty).
    bool OpenResource(HMODULE module, const wchar_t* type, UINT id);
    void Attach(const void* data, UINT64 size);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processedSize) override;
    HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) override;
    HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) override;

private:
    virtual ~CInResStream() = default;

    friend class fw::CRefCount;
    fw::CRefCount refs_;
    UINT64 position_ = 0;
    UINT64 size_ = 0;
    const BYTE* data_ = nullptr;
};

// Writes one output file, at most kMaxWriteChunk bytes per WriteFile call.
class COutFileStream final : public sz::IOutStream {
public:
    static constexpr UINT32 kMaxWriteChunk = 0x400000;

    COutFileStream() = default;

    // CreateFileW with GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS. False with the
    // system's error when the file cannot be made.
    bool Create(const wchar_t* path);
    // Sets creation and last-write time (last access stays); false on failure.
    bool SetTime(const FILETIME& time);
    // Closes the file; the system's error as HRESULT when closing fails.
    HRESULT Close();
    // Hands the open file over to the caller, who closes it; null when none is open.
    HANDLE DetachFile() { return file_.release(); }
    UINT64 BytesWritten() const { return written_; }
    bool WriteFailed() const { return writeFailed_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size, UINT32* processedSize) override;
    HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(UINT64 newSize) override;

private:
    virtual ~COutFileStream();

    friend class fw::CRefCount;
    fw::CRefCount refs_;
    fw::UniqueFile file_;
    UINT64 written_ = 0;
    bool writeFailed_ = false;
};

// The last system error as HRESULT, E_FAIL when there is none.
HRESULT LastErrorResult();

}  // namespace install
