/*
 * Gives the archive library its reference-counted input and output: the input stream is a cursor
 * over bytes in memory, the output stream wraps a Win32 file handle. OpenResource locates the
 * resource and attaches it, after which Read and Seek share one position. On the output side
 * Create has to come first, since writing, seeking and resizing all go to the handle it opens.
 * Failed Win32 calls in Write, the file's Seek and Close become HRESULTs through LastErrorResult,
 * which must run before another call changes the thread's last error.
 */
#include "install/archive/archive_streams.h"

#include <cstdint>
#include <cstring>

#include "install/fault_points.h"

namespace install {

HRESULT LastErrorResult() {
    DWORD error = ::GetLastError();
    // HRESULT_FROM_WIN32(0) is S_OK, so without the E_FAIL fallback a failure that left no error
    // code would be reported as success.
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// --- CInResStream --------------------------------------------------------------------------

bool CInResStream::OpenResource(HMODULE module, const wchar_t* type, UINT id) {
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info) return false;
    HGLOBAL loaded = ::LoadResource(module, info);
    const DWORD size = ::SizeofResource(module, info);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return false;
    Attach(data, size);
    return true;
}

void CInResStream::Attach(const void* data, UINT64 size) {
    data_ = static_cast<const BYTE*>(data);
    size_ = size;
    position_ = 0;
}

HRESULT CInResStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both base interfaces lead to IUnknown; always answering through IInStream keeps the object's
    // COM identity to one pointer.
    if (::IsEqualGUID(iid, IID_IUnknown) || ::IsEqualGUID(iid, sz::kIidInStream))
        *out = static_cast<sz::IInStream*>(this);
    else if (::IsEqualGUID(iid, sz::kIidStreamGetSize))
        *out = static_cast<sz::IStreamGetSize*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CInResStream::AddRef() { return refs_.Add(); }
ULONG CInResStream::Release() { return refs_.Release(this); }

HRESULT CInResStream::Read(void* data, UINT32 size, UINT32* processedSize) {
    if (processedSize) *processedSize = 0;
    // Standing exactly at the end is a normal end of data: success with zero bytes processed. Only
    // a position beyond it is an error, which also keeps the subtraction below from wrapping.
    if (position_ == size_) return S_OK;
    if (position_ > size_) return E_FAIL;
    const UINT64 left = size_ - position_;
    // With 10 bytes attached, position 8 and a request for 5, left is 2, so 2 bytes are copied and
    // reported.
    const UINT32 count = left < size ? static_cast<UINT32>(left) : size;
    std::memcpy(data, data_ + position_, count);
    position_ += count;
    if (processedSize) *processedSize = count;
    return S_OK;
}

namespace {

// How far back a negative offset reaches; unsigned, so INT64_MIN needs no negation.
UINT64 BackwardDistance(INT64 offset) { return UINT64{0} - static_cast<UINT64>(offset); }

}  // namespace

HRESULT CInResStream::Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) {
    UINT64 target = 0;
    switch (seekOrigin) {
        case STREAM_SEEK_SET:
            // An absolute target must lie inside the data: of 10 bytes, offset 9 is accepted and
            // 10 refused, while STREAM_SEEK_END with 0 does reach position 10.
            if (offset < 0 || static_cast<UINT64>(offset) >= size_) return E_INVALIDARG;
            target = static_cast<UINT64>(offset);
            break;
        case STREAM_SEEK_CUR:
            if (offset < 0) {
                // From position 10 an offset of -4 gives distance 4 and target 6; a distance above
                // 10 would wrap below zero and is refused.
                if (BackwardDistance(offset) > position_) return E_INVALIDARG;
                target = position_ - BackwardDistance(offset);
            } else {
                // Only overflow of the 64-bit position is refused here; a target past the end is
                // stored.
                if (static_cast<UINT64>(offset) > UINT64_MAX - position_) return E_INVALIDARG;
                target = position_ + static_cast<UINT64>(offset);
            }
            break;
        case STREAM_SEEK_END:
            if (offset > 0 || BackwardDistance(offset) > size_) return E_INVALIDARG;
            target = size_ - BackwardDistance(offset);
            break;
        default:
            return E_INVALIDARG;
    }
    position_ = target;
    if (newPosition) *newPosition = position_;
    return S_OK;
}

HRESULT CInResStream::GetSize(UINT64* size) {
    if (size) *size = size_;
    return size_ ? S_OK : E_FAIL;
}

// --- COutFileStream ------------------------------------------------------------------------

COutFileStream::~COutFileStream() { Close(); }

bool COutFileStream::Create(const wchar_t* path) {
    Close();
    file_.reset(::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    written_ = 0;
    return static_cast<bool>(file_);
}

bool COutFileStream::SetTime(const FILETIME& time) {
    return file_ && ::SetFileTime(file_.get(), &time, nullptr, &time);
}

HRESULT COutFileStream::Close() {
    // Closed by hand: a close that fails (a delayed write) is this stream's last error.
    if (!file_) return S_OK;
    // release() empties file_ before the close, so a failed close is not tried again by the
    // destructor or a later Create.
    return ::CloseHandle(file_.release()) ? S_OK : LastErrorResult();
}

HRESULT COutFileStream::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!::IsEqualGUID(iid, IID_IUnknown) && !::IsEqualGUID(iid, sz::kIidOutStream)) return E_NOINTERFACE;
    *out = static_cast<sz::IOutStream*>(this);
    AddRef();
    return S_OK;
}

ULONG COutFileStream::AddRef() { return refs_.Add(); }
ULONG COutFileStream::Release() { return refs_.Release(this); }

HRESULT COutFileStream::Write(const void* data, UINT32 size, UINT32* processedSize) {
    if (processedSize) *processedSize = 0;
    if (FaultAt(L"disk-full")) {
        writeFailed_ = true;
        return HRESULT_FROM_WIN32(ERROR_DISK_FULL);
    }
    DWORD done = 0;
    // A larger request is written in part: for 0x500000 bytes this call writes 0x400000 and
    // reports that through processedSize, leaving the caller to send the remaining 0x100000.
    const DWORD chunk = size < kMaxWriteChunk ? size : kMaxWriteChunk;
    const BOOL ok = ::WriteFile(file_.get(), data, chunk, &done, nullptr);
    // Counts bytes passed to the file, so a range rewritten after a seek counts twice; it is not
    // the file's size.
    written_ += done;
    if (processedSize) *processedSize = done;
    if (!ok) writeFailed_ = true;
    return ok ? S_OK : LastErrorResult();
}

HRESULT COutFileStream::Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) {
    if (seekOrigin > STREAM_SEEK_END) return STG_E_INVALIDFUNCTION;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER moved = {};
    // STREAM_SEEK_SET/CUR/END have the values of FILE_BEGIN/CURRENT/END.
    if (!::SetFilePointerEx(file_.get(), distance, &moved, seekOrigin)) return LastErrorResult();
    if (newPosition) *newPosition = static_cast<UINT64>(moved.QuadPart);
    return S_OK;
}

HRESULT COutFileStream::SetSize(UINT64 newSize) {
    LARGE_INTEGER zero = {}, current = {}, target;
    target.QuadPart = static_cast<LONGLONG>(newSize);
    // SetEndOfFile cuts or extends at the file pointer, so the current position is saved first and
    // put back afterwards.
    if (!::SetFilePointerEx(file_.get(), zero, &current, FILE_CURRENT)) return E_FAIL;
    if (!::SetFilePointerEx(file_.get(), target, nullptr, FILE_BEGIN)) return E_FAIL;
    const bool truncated = ::SetEndOfFile(file_.get()) != FALSE;
    // Runs even when resizing failed, so that the next Write still continues where the last one
    // stopped.
    const bool restored = ::SetFilePointerEx(file_.get(), current, nullptr, FILE_BEGIN) != FALSE;
    return truncated && restored ? S_OK : E_FAIL;
}

}  // namespace install
