/*
 * Checks how version numbers, product name and edition are read from files whose version resources
 * are known exactly. VersionBlock assembles a resource as bytes, FileWithVersion writes it into a
 * copy of the running program in the temporary folder, and the tests read that copy through the
 * sys functions and then delete it. The size limit is tested both on ready-made modules that must
 * lie beside the program and on resources padded step by step. In both cases VersionResourceBytes
 * measures what the module really holds, so the expected result rests on the stored size.
 */
#include "system/file_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A version resource built by hand, so each case controls exactly what the file carries.
class VersionBlock {
public:
    // One node: length, value length, type, key, value, children; each 32-bit aligned.
    static std::vector<BYTE> Node(const std::wstring& key, const std::vector<BYTE>& value, WORD valueLength,
                                  WORD type, const std::vector<std::vector<BYTE>>& children = {}) {
        // The first six bytes are kept free for the three header words, which can only be filled
        // in at the end, when the length with all children is known.
        std::vector<BYTE> out(6, 0);
        // The key is stored with its terminating zero, two bytes a character. "ProductName" takes
        // 24 bytes, which with the header makes 30, so Align adds two before the value.
        Append(out, key.c_str(), (key.size() + 1) * 2);
        Align(out);
        out.insert(out.end(), value.begin(), value.end());
        for (const auto& child : children) {
            // Padding goes before each child and not after the last one. It counts towards the
            // parent's length but not towards the length of the child before it.
            Align(out);
            out.insert(out.end(), child.begin(), child.end());
        }
        // The length is a 16-bit field, so a node with all its children must stay below 65536
        // bytes.
        const WORD header[3] = {static_cast<WORD>(out.size()), valueLength, type};
        memcpy(out.data(), header, sizeof(header));
        return out;
    }
    static std::vector<BYTE> Text(const std::wstring& key, const std::wstring& text) {
        std::vector<BYTE> value;
        Append(value, text.c_str(), (text.size() + 1) * 2);
        // For text, the value length counts characters including the final zero and the type is 1.
        // Binary values give their length in bytes, with type 0.
        return Node(key, value, static_cast<WORD>(text.size() + 1), 1);
    }
    static std::vector<BYTE> Resource(DWORD versionMs, DWORD versionLs, const std::wstring& productName,
                                      size_t padding = 0) {
        VS_FIXEDFILEINFO fixed = {};
        fixed.dwSignature = VS_FFI_SIGNATURE;
        fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
        fixed.dwFileVersionMS = fixed.dwProductVersionMS = versionMs;
        fixed.dwFileVersionLS = fixed.dwProductVersionLS = versionLs;
        std::vector<BYTE> fixedBytes(sizeof(fixed));
        memcpy(fixedBytes.data(), &fixed, sizeof(fixed));
        std::vector<std::vector<BYTE>> strings;
        // An empty product name leaves the entry out altogether, which is how the case of a file
        // without a name is made.
        if (!productName.empty()) strings.push_back(Text(L"ProductName", productName));
        // Every padding character adds two bytes, so the caller can steer the size of the whole
        // resource.
        if (padding) strings.push_back(Text(L"Comments", std::wstring(padding, L'p')));
        const auto table = Node(L"040904b0", {}, 0, 1, strings);
        const auto stringInfo = Node(L"StringFileInfo", {}, 0, 1, {table});
        // The translation has to name the same language and code page as the string table's key,
        // because readers build the path to the strings from it.
        const std::vector<BYTE> translation = {0x09, 0x04, 0xb0, 0x04};
        const auto varInfo = Node(L"VarFileInfo", {}, 0, 1, {Node(L"Translation", translation, 4, 0)});
        return Node(L"VS_VERSION_INFO", fixedBytes, sizeof(fixed), 0, {stringInfo, varInfo});
    }

private:
    static void Append(std::vector<BYTE>& out, const void* data, size_t size) {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    static void Align(std::vector<BYTE>& out) {
        while (out.size() % 4) out.push_back(0);
    }
};

// A copy of this test program whose version resource is replaced (or removed when empty).
std::wstring FileWithVersion(const wchar_t* name, const std::vector<BYTE>& resource) {
    wchar_t self[MAX_PATH], temp[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + name;
    EXPECT_TRUE(::CopyFileW(self, path.c_str(), FALSE));
    // FALSE keeps the other resources of the copy, so only the version changes.
    HANDLE update = ::BeginUpdateResourceW(path.c_str(), FALSE);
    EXPECT_NE(update, nullptr);
    // Null data with size 0 deletes the resource. The language is part of a resource's identity,
    // so only an entry in this same language is replaced or removed.
    EXPECT_TRUE(::UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(1),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  resource.empty() ? nullptr : const_cast<BYTE*>(resource.data()),
                                  static_cast<DWORD>(resource.size())));
    // FALSE writes the changes to the file; TRUE would discard them.
    EXPECT_TRUE(::EndUpdateResourceW(update, FALSE));
    return path;
}

TEST(FileVersion, VersionStringAndEdition) {
    // MAKELONG takes the low word first, so MAKELONG(1, 3) with MAKELONG(7, 0) reads as 3.1.0.7.
    // The edition is the text in the first complete pair of brackets of the product name; with no
    // such pair, no name or no resource it is "Professional".
    const struct {
        const wchar_t* file;
        std::vector<BYTE> resource;
        const wchar_t* version;
        const wchar_t* edition;
    } cases[] = {
        {L"fv_essential.exe",
         VersionBlock::Resource(MAKELONG(1, 3), MAKELONG(7, 0), L"Tarvo Halvex (Essential)"), L"3.1.0.7",
         L"Essential"},
        {L"fv_plain.exe", VersionBlock::Resource(MAKELONG(0, 10), MAKELONG(65535, 2), L"Tarvo Halvex"),
         L"10.0.2.65535", L"Professional"},
        {L"fv_open_only.exe", VersionBlock::Resource(MAKELONG(0, 1), 0, L"Tarvo (Halvex"), L"1.0.0.0",
         L"Professional"},
        {L"fv_first_pair.exe", VersionBlock::Resource(MAKELONG(0, 1), 0, L"A (B) (C)"), L"1.0.0.0", L"B"},
        {L"fv_no_name.exe", VersionBlock::Resource(MAKELONG(2, 2), MAKELONG(2, 2), L""), L"2.2.2.2",
         L"Professional"},
        {L"fv_none.exe", {}, L"", L"Professional"},
    };
    for (const auto& c : cases) {
        const std::wstring path = FileWithVersion(c.file, c.resource);
        EXPECT_EQ(sys::GetFileVersionString(path), c.version) << c.file;
        EXPECT_EQ(sys::GetEdition(path), c.edition) << c.file;
        ::DeleteFileW(path.c_str());
    }
}

// The size of path's version resource itself, as the module stores it.
DWORD VersionResourceBytes(const std::wstring& path) {
    // Loading as a data file maps the module for reading its resources without running its code.
    HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // A module that cannot be loaded and one without a version resource both give 0.
    if (!module) return 0;
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    const DWORD bytes = info ? ::SizeofResource(module, info) : 0;
    ::FreeLibrary(module);
    return bytes;
}

std::wstring BesideThisProgram(const std::wstring& name) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self);
    // The backslash is kept, so the name can be appended directly.
    return path.substr(0, path.find_last_of(L'\\') + 1) + name;
}

TEST(FileVersion, LimitIsOnTheResourcesOwnSize) {
    // Modules built from padded resource scripts (fixtures/); the system asks for a buffer
    // about twice the resource's size, which must not count against the limit.
    const struct {
        DWORD bytes;
        const wchar_t* version;
    } cases[] = {
        {3292, L"3.1.0.3292"},
        {4292, L"3.1.0.4292"},
        {8092, L"3.1.0.8092"},
        {8196, L""},  // over 8191: no version at all
    };
    for (const auto& c : cases) {
        const std::wstring path = BesideThisProgram(L"version_" + std::to_wstring(c.bytes) + L".dll");
        // The fixture's real size is checked first; with a module of another size the expectations
        // below would say nothing about the limit.
        ASSERT_EQ(VersionResourceBytes(path), c.bytes) << "fixture " << c.bytes;
        EXPECT_EQ(sys::GetFileVersionString(path), c.version) << c.bytes;
        // Above the limit the edition falls back as well, although the resource does hold a
        // product name.
        EXPECT_EQ(sys::GetEdition(path), *c.version ? L"Fixture" : L"Professional") << c.bytes;
    }
}

TEST(FileVersion, OversizedVersionDataHasNoVersion) {
    // The resource's own size decides: up to 8191 bytes it reads, above that nothing does.
    int readable = 0, unreadable = 0;
    // The padding runs from 1000 to 4300 characters in steps of 300, so the resource grows by
    // about 600 bytes a step and passes 8191 on the way.
    for (size_t padding = 1000; padding < 4600; padding += 300) {
        const std::wstring path =
            FileWithVersion(L"fv_big.exe", VersionBlock::Resource(MAKELONG(0, 1), 0, L"X (Y)", padding));
        const DWORD bytes = VersionResourceBytes(path);
        const bool fits = bytes > 0 && bytes <= 8191;
        DWORD high = 0, low = 0;
        EXPECT_EQ(sys::GetFileVersionPair(path, high, low), fits) << bytes;
        EXPECT_EQ(sys::GetEdition(path), fits ? L"Y" : L"Professional") << bytes;
        ++(fits ? readable : unreadable);
        ::DeleteFileW(path.c_str());
    }
    // Both counters must have moved, or the loop would have stayed on one side of the limit
    // without testing it.
    EXPECT_GT(readable, 0);
    EXPECT_GT(unreadable, 0);
}

TEST(FileVersion, ProductNameIsCutToTheCallersBuffer) {
    const std::wstring path =
        FileWithVersion(L"fv_long.exe", VersionBlock::Resource(MAKELONG(0, 1), 0, std::wstring(200, L'n')));
    // The size of 128 includes the terminating zero, so 127 of the 200 characters remain.
    EXPECT_EQ(sys::GetProductName(path, 128), std::wstring(127, L'n'));
    ::DeleteFileW(path.c_str());
}

}  // namespace
