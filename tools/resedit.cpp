// Reads and replaces "FILE" resources and the version resource of a built executable, for
// scripts/pack.
//
//   resedit get EXE ID OUT            write resource FILE/ID of EXE to OUT
//   resedit set EXE ID=PATH [...]     replace (or add) FILE/ID with the bytes of PATH;
//                                     VERSION=PATH replaces the version resource (VS_VERSIONINFO)
//
// Exit code 0 on success, 1 with a message on standard error otherwise.
#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int Fail(const wchar_t* what, const std::wstring& detail) {
    fwprintf(stderr, L"resedit: %ls %ls (error %lu)\n", what, detail.c_str(), GetLastError());
    return 1;
}

bool ReadWholeFile(const std::wstring& path, std::vector<char>& data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7fffffff;
    if (ok) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        size_t offset = 0;
        while (ok && offset < data.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - offset, 1 << 24));
            ok = ReadFile(file, data.data() + offset, chunk, &done, nullptr) && done == chunk;
            offset += done;
        }
    }
    CloseHandle(file);
    return ok;
}

int Get(const std::wstring& exe, int id, const std::wstring& out) {
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return Fail(L"cannot open", exe);
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"FILE");
    HGLOBAL handle = info ? LoadResource(module, info) : nullptr;
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) return Fail(L"no such resource in", exe);
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail(L"cannot create", out);
    DWORD written = 0;
    bool ok = WriteFile(file, data, SizeofResource(module, info), &written, nullptr);
    CloseHandle(file);
    FreeLibrary(module);
    return ok ? 0 : Fail(L"cannot write", out);
}

BOOL CALLBACK KeepFirstLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;
}

// The language of the image's version resource: updating that one replaces it, where another
// language would add a second version resource beside it.
WORD VersionLanguage(const std::wstring& exe) {
    WORD language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // what windres gives it
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return language;
    EnumResourceLanguagesW(module, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), KeepFirstLanguage,
                           reinterpret_cast<LONG_PTR>(&language));
    FreeLibrary(module);
    return language;
}

int Set(const std::wstring& exe, int argc, wchar_t** argv) {
    constexpr int kVersion = -1;
    std::vector<std::pair<int, std::vector<char>>> updates;
    for (int i = 0; i < argc; ++i) {
        std::wstring arg = argv[i];
        size_t equals = arg.find(L'=');
        if (equals == std::wstring::npos) return Fail(L"expected ID=PATH, got", arg);
        std::vector<char> data;
        if (!ReadWholeFile(arg.substr(equals + 1), data)) return Fail(L"cannot read", arg.substr(equals + 1));
        const std::wstring name = arg.substr(0, equals);
        updates.emplace_back(name == L"VERSION" ? kVersion : _wtoi(name.c_str()), std::move(data));
    }
    const WORD versionLanguage = VersionLanguage(exe);
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (!update) return Fail(L"cannot open for update", exe);
    for (auto& [id, data] : updates) {
        // FILE resources are language neutral, as windres writes them.
        const bool version = id == kVersion;
        const WORD language = version ? versionLanguage : MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
        if (!UpdateResourceW(update, version ? RT_VERSION : L"FILE",
                             MAKEINTRESOURCEW(version ? VS_VERSION_INFO : id), language, data.data(),
                             static_cast<DWORD>(data.size()))) {
            EndUpdateResourceW(update, TRUE);
            return Fail(L"cannot update resource of", exe);
        }
    }
    if (!EndUpdateResourceW(update, FALSE)) return Fail(L"cannot write", exe);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && wcscmp(argv[1], L"get") == 0) return Get(argv[2], _wtoi(argv[3]), argv[4]);
    if (argc >= 4 && wcscmp(argv[1], L"set") == 0) return Set(argv[2], argc - 3, argv + 3);
    fwprintf(stderr, L"usage: resedit get EXE ID OUT | resedit set EXE ID=PATH|VERSION=PATH...\n");
    return 2;
}
