/*
 * Declares what a caller needs to drive 7z.dll without 7-Zip's own headers. CreateObjectFunc is
 * the way in: a class id and an interface id yield an object such as IInArchive. That object reads
 * the archive through an IInStream its caller supplies, and during Extract it calls back through
 * IArchiveExtractCallback for each item's output stream and to report its result. Further
 * interfaces are reached through QueryInterface with the identifiers below.
 */
#pragma once
// The parts of 7-Zip's published archive interfaces that the installer uses, declared from
// their published layout: method order and identifiers must match the suite's 7z.dll
// exactly, since it calls through these vtables (stdcall, Windows IUnknown first).
#include <windows.h>
#include <oleauto.h>
#include <propidl.h>
#include <unknwn.h>

#include <cstdint>

namespace install::sz {

// 7-Zip's identifiers are {23170F69-40C1-278A-0000-00gg00ii0000}: group and interface number.
constexpr GUID MakeIid(uint8_t group, uint8_t id) {
    // MakeIid(6, 0x60) gives {23170F69-40C1-278A-0000-000600600000}: the group lands in the fourth
    // of the last eight bytes, the number in the sixth.
    return GUID{0x23170F69, 0x40C1, 0x278A, {0, 0, 0, group, 0, id, 0, 0}};
}

// A class id, not an interface id. Its last eight bytes begin with 0x10 where MakeIid puts zero,
// so it is written out in full.
constexpr GUID kClsid7zHandler = {
    0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, 0x07, 0x00, 0x00}};
constexpr GUID kIidSequentialInStream = MakeIid(3, 0x01);
constexpr GUID kIidSequentialOutStream = MakeIid(3, 0x02);
constexpr GUID kIidInStream = MakeIid(3, 0x03);
constexpr GUID kIidOutStream = MakeIid(3, 0x04);
constexpr GUID kIidStreamGetSize = MakeIid(3, 0x06);
constexpr GUID kIidProgress = MakeIid(0, 0x05);
constexpr GUID kIidCryptoGetTextPassword = MakeIid(5, 0x10);
constexpr GUID kIidArchiveOpenCallback = MakeIid(6, 0x10);
constexpr GUID kIidArchiveExtractCallback = MakeIid(6, 0x20);
constexpr GUID kIidInArchive = MakeIid(6, 0x60);
constexpr GUID kIidSetProperties = MakeIid(6, 0x03);

// Item properties read from the handler.
enum PropertyId : PROPID {
    // The values are the library's own property numbers. The order of this list is free, the
    // numbers are not.
    kpidPath = 3,    // VT_BSTR or VT_EMPTY
    kpidIsDir = 6,   // VT_BOOL or VT_EMPTY
    kpidAttrib = 9,  // VT_UI4 or VT_EMPTY
    kpidMTime = 12,  // VT_FILETIME or VT_EMPTY
    kpidSize = 7,    // VT_UI8
    kpidCRC = 19,    // VT_UI4 or VT_EMPTY
};

// NExtract::NAskMode and NExtract::NOperationResult.
enum AskMode : int32_t { kAskExtract = 0, kAskTest = 1, kAskSkip = 2 };
// Only success is named; any other value means the item failed.
enum OperationResult : int32_t { kOperationOk = 0 };

// None of these interfaces has a virtual destructor. Adding one would take a vtable slot and shift
// the methods after it; objects end through Release instead.
struct ISequentialInStream : public IUnknown {
    // May deliver fewer bytes than asked for, so processedSize has to be looked at. Success with
    // zero bytes for a non-zero size is the end of the stream.
    virtual HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processedSize) = 0;
};

struct ISequentialOutStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size, UINT32* processedSize) = 0;
};

struct IInStream : public ISequentialInStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) = 0;
};

// SetSize must stay behind Seek: with IUnknown in slots 0 to 2 and Write in 3, the library expects
// Seek in 4 and SetSize in 5.
struct IOutStream : public ISequentialOutStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(UINT64 newSize) = 0;
};

struct IStreamGetSize : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) = 0;
};

struct IProgress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* completeValue) = 0;
};

struct ICryptoGetTextPassword : public IUnknown {
    // The implementer allocates the BSTR and the library frees it, so it must come from
    // SysAllocString or a relative, not be a literal.
    virtual HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) = 0;
};

// Not derived from IProgress although two names match: these methods take pointers to two counts,
// files and bytes.
struct IArchiveOpenCallback : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files, const UINT64* bytes) = 0;
};

// Inherits IProgress's two methods, which puts GetStream in slot 5. An implementation must
// therefore answer SetTotal and SetCompleted as well.
struct IArchiveExtractCallback : public IProgress {
    // The stream handed out carries a reference that the library releases. A null stream with S_OK
    // means that nothing is written for this item.
    virtual HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, ISequentialOutStream** outStream,
                                                INT32 askExtractMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 askExtractMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 operationResult) = 0;
};

// Methods the installer has no use for must still be declared, since each holds a slot. Extract is
// slot 7 because Open, Close, GetNumberOfItems and GetProperty fill 3 to 6.
struct IInArchive : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(IInStream* stream, const UINT64* maxCheckStartPosition,
                                           IArchiveOpenCallback* openCallback) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfItems(UINT32* numItems) = 0;
    // Initialise value before the call and clear it afterwards: a path comes back as a BSTR that
    // the caller owns.
    virtual HRESULT STDMETHODCALLTYPE GetProperty(UINT32 index, PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE Extract(const UINT32* indices, UINT32 numItems, INT32 testMode,
                                              IArchiveExtractCallback* extractCallback) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfProperties(UINT32* numProps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyInfo(UINT32 index, BSTR* name, PROPID* propID,
                                                      VARTYPE* varType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNumberOfArchiveProperties(UINT32* numProps) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetArchivePropertyInfo(UINT32 index, BSTR* name, PROPID* propID,
                                                             VARTYPE* varType) = 0;
};

// Handler settings by name ("mt", "memuse", ...); values VT_UI4, VT_UI8, VT_BOOL or VT_BSTR.
struct ISetProperties : public IUnknown {
    // names and values run in parallel: entry i of one belongs to entry i of the other, numProps
    // entries in each.
    virtual HRESULT STDMETHODCALLTYPE SetProperties(const wchar_t* const* names, const PROPVARIANT* values,
                                                    UINT32 numProps) = 0;
};

// The library's one export.
using CreateObjectFunc = HRESULT(WINAPI*)(const GUID* clsid, const GUID* iid, void** outObject);

}  // namespace install::sz
