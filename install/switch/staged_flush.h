#pragma once
// Getting staged files onto the disk before a journal names them: a power cut after the
// journal must find every incoming file whole, and a rename is not a flush (NTFS does not
// order the two). The flusher takes each file still open as it is written and flushes and
// closes it on a thread of its own, so the writing of the next file goes on meanwhile.
#include <windows.h>

#include <deque>
#include <string>

namespace install {

// Opens path for writing and flushes its data to the disk.
bool FlushFileToDisk(const std::wstring& path);

class CStagedFileFlusher {
public:
    CStagedFileFlusher();
    ~CStagedFileFlusher();  // waits for the files taken
    CStagedFileFlusher(const CStagedFileFlusher&) = delete;
    CStagedFileFlusher& operator=(const CStagedFileFlusher&) = delete;

    // Takes file (open with write access) over: it is flushed and closed on the flusher's thread.
    void Take(HANDLE file);
    // Waits until every file taken so far is flushed and closed; true when each of them was.
    // The flusher can take files again afterwards.
    bool Finish();

private:
    static unsigned __stdcall Run(void* self);
    void FlushQueued();

    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;  // auto-reset: files queued, or the end
    HANDLE idle_ = nullptr;  // manual-reset: the queue is empty and nothing is being flushed
    HANDLE thread_ = nullptr;
    std::deque<HANDLE> queue_;
    bool stopping_ = false;
    bool failed_ = false;
};

}  // namespace install
