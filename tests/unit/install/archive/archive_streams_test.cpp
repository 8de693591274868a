// The resource stream's Seek/Read contract and the output stream's write limit: the archive
// library relies on both. A program of its own (tests/CMakeLists.txt): the streams are built
// with traps on signed overflow, and nothing else of the product is linked.
#include "install/archive/archive_streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/com_ptr.h"

using install::CInResStream;
using install::COutFileStream;

namespace {

// A file name of its own in %TEMP%; the file is deleted at the end of the scope.
class TempFile {
public:
    // Passing 0 as the number makes GetTempFileNameW create the file as well as name it, which
    // keeps the name taken. If either call fails path_ stays empty, and the test asserts on that
    // before using it.
    TempFile() {
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        if (::GetTempPathW(MAX_PATH, folder) && ::GetTempFileNameW(folder, L"vdb", 0, name)) path_ = name;
    }
    ~TempFile() { ::DeleteFileW(path_.c_str()); }
    // A copy would delete the same file a second time, perhaps while the other object still uses
    // it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// Gives 0 when the attributes cannot be read, so a result of 0 does not tell an empty file from a
// missing one.
UINT64 FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One seek made from a known place. The test reaches start with a seek from the beginning, so
// start has to be 0 to 9 for the ten bytes of data. In refused rows newPosition is not looked at.
struct SeekCase {
    INT64 start;
    INT64 offset;
    UINT32 origin;
    HRESULT expected;
    UINT64 newPosition;  // when accepted
};

// From the start, offsets 0 to 9 are accepted. From the current position, the result may lie past
// the end but not before 0. From the end, the offset must be zero or negative and may not go back
// beyond the start. The row 4 + INT64_MAX gives a position that no longer fits a signed 64-bit
// value but does fit the unsigned one.
TEST(ResourceStream, SeekFollowsTheResourceRules) {
    static const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const SeekCase cases[] = {
        {0, 0, STREAM_SEEK_SET, S_OK, 0},
        {0, 9, STREAM_SEEK_SET, S_OK, 9},
        {0, 10, STREAM_SEEK_SET, E_INVALIDARG, 0},  // exactly the size, from the start
        {0, -1, STREAM_SEEK_SET, E_INVALIDARG, 0},
        {4, 3, STREAM_SEEK_CUR, S_OK, 7},
        {4, 100, STREAM_SEEK_CUR, S_OK, 104},  // past the end is allowed; reading there fails
        {4, -4, STREAM_SEEK_CUR, S_OK, 0},
        {4, -5, STREAM_SEEK_CUR, E_INVALIDARG, 0},
        {0, 0, STREAM_SEEK_END, S_OK, 10},
        {0, -10, STREAM_SEEK_END, S_OK, 0},
        {0, -11, STREAM_SEEK_END, E_INVALIDARG, 0},
        {0, 1, STREAM_SEEK_END, E_INVALIDARG, 0},  // from the end by a positive offset
        {0, 0, 3, E_INVALIDARG, 0},
        // Offsets at the ends of their range (the install tests trap on signed overflow).
        {4, INT64_MIN, STREAM_SEEK_CUR, E_INVALIDARG, 0},
        {4, INT64_MAX, STREAM_SEEK_CUR, S_OK, static_cast<UINT64>(INT64_MAX) + 4},
        {0, INT64_MIN, STREAM_SEEK_END, E_INVALIDARG, 0},
        {0, INT64_MIN, STREAM_SEEK_SET, E_INVALIDARG, 0},
    };
    for (const SeekCase& c : cases) {
        fw::ComPtr<CInResStream> stream(new CInResStream());
        stream->Attach(data, sizeof(data));
        ASSERT_EQ(stream->Seek(c.start, STREAM_SEEK_SET, nullptr), S_OK);
        // A value no row can produce, so a refused seek that still wrote to it would show.
        UINT64 position = 12345;
        EXPECT_EQ(stream->Seek(c.offset, c.origin, &position), c.expected)
            << "start " << c.start << " offset " << c.offset << " origin " << c.origin;
        if (c.expected == S_OK) {
            EXPECT_EQ(position, c.newPosition);
        } else {
            EXPECT_EQ(position, 12345u);  // untouched
            UINT64 now = 0;
            // A relative seek by 0 reads the position back without moving it.
            stream->Seek(0, STREAM_SEEK_CUR, &now);
            EXPECT_EQ(now, static_cast<UINT64>(c.start)) << "a refused seek must not move";
        }
    }
}

// Climbs to the top of the unsigned range by relative seeks. Two steps of 2^63 - 1 give 2^64 - 2,
// which is UINT64_MAX - 1. A further 2 would wrap round to 0 and is refused, while 1 still fits.
TEST(ResourceStream, SeekNeverWrapsPastTheLastPosition) {
    static const char data[10] = {};
    fw::ComPtr<CInResStream> stream(new CInResStream());
    stream->Attach(data, sizeof(data));
    UINT64 position = 0;
    ASSERT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_CUR, &position), S_OK);
    ASSERT_EQ(stream->Seek(INT64_MAX, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, UINT64_MAX - 1);
    EXPECT_EQ(stream->Seek(2, STREAM_SEEK_CUR, &position), E_INVALIDARG);
    EXPECT_EQ(stream->Seek(1, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, UINT64_MAX);
    // INT64_MIN has no positive counterpart in 64 bits, so the way back cannot be worked out by
    // negating it. UINT64_MAX - 2^63 is 2^63 - 1.
    EXPECT_EQ(stream->Seek(INT64_MIN, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, static_cast<UINT64>(INT64_MAX));
}

// Of five bytes, a read of eight at position 3 gives two, at position 5 gives none with S_OK, and
// at position 7 gives E_FAIL. A caller therefore has to look at the processed count and not at the
// result alone.
TEST(ResourceStream, ReadCopiesWhatIsLeftAndFailsPastTheEnd) {
    static const char data[5] = {'a', 'b', 'c', 'd', 'e'};
    fw::ComPtr<CInResStream> stream(new CInResStream());
    stream->Attach(data, sizeof(data));
    char buffer[8] = {};
    UINT32 processed = 99;
    ASSERT_EQ(stream->Seek(3, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(stream->Read(buffer, sizeof(buffer), &processed), S_OK);
    EXPECT_EQ(processed, 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(stream->Read(buffer, sizeof(buffer), &processed), S_OK);  // at the end: nothing, no error
    EXPECT_EQ(processed, 0u);
    // Goes from 5 to 7 by a relative seek, the one origin that allows a position past the end.
    ASSERT_EQ(stream->Seek(2, STREAM_SEEK_CUR, nullptr), S_OK);
    // Set again because the last read left 0 here, and the failing read has to write the 0 itself.
    processed = 99;
    EXPECT_EQ(stream->Read(buffer, sizeof(buffer), &processed), E_FAIL);
    EXPECT_EQ(processed, 0u);

    UINT64 size = 0;
    EXPECT_EQ(stream->GetSize(&size), S_OK);
    EXPECT_EQ(size, 5u);
    // Nothing has been attached to this stream, and that is an error, not a size of 0.
    fw::ComPtr<CInResStream> empty(new CInResStream());
    EXPECT_EQ(empty->GetSize(&size), E_FAIL);
}

TEST(ResourceStream, AnswersItsInterfacesOnly) {
    fw::ComPtr<CInResStream> stream(new CInResStream());
    void* out = nullptr;
    ASSERT_EQ(stream->QueryInterface(install::sz::kIidStreamGetSize, &out), S_OK);
    // Compared as this exact base, because an object with several interfaces can have a different
    // address for each.
    EXPECT_EQ(out, static_cast<install::sz::IStreamGetSize*>(stream.get()));
    // A successful QueryInterface adds a reference, which has to be given back or the stream
    // outlives its ComPtr.
    static_cast<IUnknown*>(out)->Release();
    ASSERT_EQ(stream->QueryInterface(install::sz::kIidInStream, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(stream->QueryInterface(install::sz::kIidOutStream, &out), E_NOINTERFACE);
    // out still held the pointer of the query before, so null here shows that a refused query
    // clears it.
    EXPECT_EQ(out, nullptr);
}

TEST(OutputStream, WritesAtMostFourMebibytesPerCall) {
    // Declared before the stream and so destroyed after it, when the stream has let go of the
    // file.
    const TempFile file;
    ASSERT_FALSE(file.path().empty());
    const std::wstring& path = file.path();
    fw::ComPtr<COutFileStream> stream(new COutFileStream());
    ASSERT_TRUE(stream->Create(path.c_str()));
    // 1000 bytes more than one call takes. The bytes are all alike, so the second write can start
    // from the beginning of the buffer again.
    std::string data(COutFileStream::kMaxWriteChunk + 1000, 'x');
    UINT32 processed = 0;
    EXPECT_EQ(stream->Write(data.data(), static_cast<UINT32>(data.size()), &processed), S_OK);
    // A short write still returns S_OK, so callers have to go on with the rest.
    EXPECT_EQ(processed, COutFileStream::kMaxWriteChunk);
    EXPECT_EQ(stream->Write(data.data(), 1000, &processed), S_OK);
    EXPECT_EQ(stream->BytesWritten(), static_cast<UINT64>(data.size()));

    EXPECT_EQ(stream->SetSize(10), S_OK);
    UINT64 position = 0;
    EXPECT_EQ(stream->Seek(0, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position, static_cast<UINT64>(data.size())) << "SetSize keeps the position";
    // An unknown origin gets a storage error here, where the resource stream answers E_INVALIDARG.
    EXPECT_EQ(stream->Seek(0, 7, &position), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(stream->Close(), S_OK);
    EXPECT_EQ(FileSize(path), 10u);
}

}  // namespace
