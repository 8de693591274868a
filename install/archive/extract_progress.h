#pragma once
// The installer's own view of an unpacking in progress: told of every archive item, it may
// skip an item or abort the whole extraction. Not a COM interface (no reference counting).
// Called on the thread that runs the extraction.
#include <windows.h>

namespace install {

enum ExtractAnswer : int { kExtractItem = 0, kSkipItem = 1, kAbortExtraction = 2 };

class IExtractCallback {
public:
    // archiveName is the resource id in decimal.
    virtual void OnExtractBegin(const wchar_t* archiveName, const wchar_t* outputFolder) = 0;
    // time points at the item's modification time; its content is valid only when the
    // archive defines one.
    virtual int OnExtractItem(UINT32 index, UINT32 itemCount, const wchar_t* itemPath, bool isFolder,
                              const FILETIME* time) = 0;
    // Only for items written completely and intact.
    virtual void OnItemExtracted(UINT32 index, UINT32 itemCount, const wchar_t* itemPath, bool isFolder) = 0;
    // Right before OnItemExtracted of a file: its size and CRC-32 as the archive records them
    // (crcDefined false when the archive keeps none).
    virtual void OnItemChecksum(const wchar_t* itemPath, UINT64 size, UINT32 crc, bool crcDefined) {}
    // A file written whole, still open for writing (its time set): returning true takes the
    // handle over (to flush the data to the disk before closing it); false leaves the closing
    // to the extraction.
    virtual bool TakeWrittenFile(HANDLE file) { return false; }
    virtual void OnExtractEnd(bool succeeded) = 0;

protected:
    ~IExtractCallback() = default;
};

}  // namespace install
