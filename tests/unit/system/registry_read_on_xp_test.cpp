// The XP stand-in for RegGetValueW, called directly as on a system without the export.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/unique_handle.h"
#include "system/xp_fallbacks.h"

namespace {

constexpr wchar_t kKey[] = L"Software\\VdbTest\\RegGetValueOnXp";

struct ReadCase {
    const char* name;
    const wchar_t* value;  // null: the key's default value
    DWORD flags;
    DWORD capacity;  // bytes offered; 0 offers no buffer (a size query)
    LONG result;
    DWORD type;              // expected when result is success or ERROR_MORE_DATA
    DWORD bytes;             // the same
    std::vector<BYTE> data;  // expected on success with a buffer
};

std::vector<BYTE> Text(const std::wstring& text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
}

std::vector<BYTE> Number(DWORD value) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&value);
    return std::vector<BYTE>(bytes, bytes + sizeof(value));
}

class RegistryReadOnXp : public ::testing::Test {
protected:
    void SetUp() override {
        ::SetEnvironmentVariableW(L"VDB_XP_TEST_DIR", L"C:\\Suite");
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                    key_.put(), nullptr),
                  ERROR_SUCCESS);
        Set(nullptr, REG_SZ, Text(L"default"));
        Set(L"text", REG_SZ, Text(L"hello"));
        Set(L"bare", REG_SZ, {'a', 0, 'b', 0, 'c', 0});  // stored without its terminator
        Set(L"odd", REG_SZ, {'a', 0, 'b'});
        Set(L"expand", REG_EXPAND_SZ, Text(L"%VDB_XP_TEST_DIR%\\bin"));
        Set(L"number", REG_DWORD, Number(7));
        Set(L"short", REG_DWORD, {1, 2});
        Set(L"blob4", REG_BINARY, {1, 2, 3, 4});
        Set(L"blob3", REG_BINARY, {1, 2, 3});
    }
    void TearDown() override {
        key_.reset();
        ::RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }
    void Set(const wchar_t* name, DWORD type, const std::vector<BYTE>& data) {
        ASSERT_EQ(::RegSetValueExW(key_.get(), name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
    }

    fw::UniqueHkey key_;
};

TEST_F(RegistryReadOnXp, GivesWhatRegGetValueGivesForEachValueType) {
    const ReadCase cases[] = {
        {"string", L"text", RRF_RT_REG_SZ, 64, ERROR_SUCCESS, REG_SZ, 12, Text(L"hello")},
        {"default value", nullptr, RRF_RT_REG_SZ, 64, ERROR_SUCCESS, REG_SZ, 16, Text(L"default")},
        {"size query", L"text", RRF_RT_ANY, 0, ERROR_SUCCESS, REG_SZ, 12, {}},
        {"string without terminator gets one", L"bare", RRF_RT_REG_SZ, 64, ERROR_SUCCESS, REG_SZ, 8,
         Text(L"abc")},
        {"terminator counts against the buffer", L"bare", RRF_RT_REG_SZ, 6, ERROR_MORE_DATA, REG_SZ, 8, {}},
        {"odd byte count", L"odd", RRF_RT_REG_SZ, 64, ERROR_SUCCESS, REG_SZ, 6, {'a', 0, 'b', 0, 0, 0}},
        {"too small a buffer", L"text", RRF_RT_REG_SZ, 10, ERROR_MORE_DATA, REG_SZ, 12, {}},
        {"expandable string is expanded", L"expand", RRF_RT_REG_SZ, 64, ERROR_SUCCESS, REG_SZ, 26,
         Text(L"C:\\Suite\\bin")},
        {"unexpanded is not a plain string",
         L"expand",
         RRF_RT_REG_SZ | RRF_NOEXPAND,
         64,
         ERROR_UNSUPPORTED_TYPE,
         0,
         0,
         {}},
        {"unexpanded on request", L"expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, 64, ERROR_SUCCESS,
         REG_EXPAND_SZ, 44, Text(L"%VDB_XP_TEST_DIR%\\bin")},
        {"expandable type needs RRF_NOEXPAND",
         L"expand",
         RRF_RT_REG_EXPAND_SZ,
         64,
         ERROR_INVALID_PARAMETER,
         0,
         0,
         {}},
        {"number is not a string", L"number", RRF_RT_REG_SZ, 64, ERROR_UNSUPPORTED_TYPE, 0, 0, {}},
        {"number", L"number", RRF_RT_REG_DWORD, 4, ERROR_SUCCESS, REG_DWORD, 4, Number(7)},
        {"number of the wrong size", L"short", RRF_RT_REG_DWORD, 4, ERROR_DATATYPE_MISMATCH, 0, 0, {}},
        {"4 binary bytes as a number", L"blob4", RRF_RT_DWORD, 4, ERROR_SUCCESS, REG_BINARY, 4, {1, 2, 3, 4}},
        {"3 binary bytes are no number", L"blob3", RRF_RT_DWORD, 4, ERROR_DATATYPE_MISMATCH, 0, 0, {}},
        {"3 binary bytes as binary", L"blob3", RRF_RT_REG_BINARY, 4, ERROR_SUCCESS, REG_BINARY, 3, {1, 2, 3}},
        {"no type asked for", L"text", 0, 64, ERROR_INVALID_PARAMETER, 0, 0, {}},
        {"missing value", L"absent", RRF_RT_ANY, 64, ERROR_FILE_NOT_FOUND, 0, 0, {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> buffer(64, 0xEE);
        DWORD type = 0xFFFF;
        DWORD bytes = c.capacity;
        const LONG result = sys::RegGetValueOnXp(HKEY_CURRENT_USER, kKey, c.value, c.flags, &type,
                                                 c.capacity ? buffer.data() : nullptr, &bytes);
        ASSERT_EQ(result, c.result);
        if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(bytes, c.bytes);
        }
        if (result == ERROR_SUCCESS && c.capacity) {
            EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + bytes), c.data);
        }
        if (result == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer[0], 0xEE) << "nothing is written into a short buffer";
        }
    }
}

TEST_F(RegistryReadOnXp, OpensTheSubKeyOrReadsTheGivenKeyItself) {
    DWORD bytes = 0;
    EXPECT_EQ(sys::RegGetValueOnXp(HKEY_CURRENT_USER, L"Software\\VdbTest\\Absent", L"text", RRF_RT_ANY,
                                   nullptr, nullptr, &bytes),
              ERROR_FILE_NOT_FOUND);
    wchar_t text[16] = {};
    fw::UniqueHkey readable;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, readable.put()), ERROR_SUCCESS);
    bytes = sizeof(text);
    ASSERT_EQ(sys::RegGetValueOnXp(readable.get(), L"", L"text", RRF_RT_REG_SZ, nullptr, text, &bytes),
              ERROR_SUCCESS);
    EXPECT_STREQ(text, L"hello");
}

TEST_F(RegistryReadOnXp, ZeroesTheBufferOnFailureWhenAskedTo) {
    std::vector<BYTE> buffer(8, 0xEE);
    DWORD bytes = static_cast<DWORD>(buffer.size());
    EXPECT_EQ(sys::RegGetValueOnXp(HKEY_CURRENT_USER, kKey, L"text", RRF_RT_REG_SZ | RRF_ZEROONFAILURE,
                                   nullptr, buffer.data(), &bytes),
              ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 12u);
    EXPECT_EQ(buffer, std::vector<BYTE>(8, 0));
}

}  // namespace
