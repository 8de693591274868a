#pragma once
namespace install {
namespace test {

constexpr wchar_t kWord2010Folder[] = L"C:\\Office14\\Word";
constexpr wchar_t kOffice2000Folder[] = L"C:\\Office9";
constexpr wchar_t kWord2010x64Folder[] = L"C:\\Office14x64\\Word";  // 64-bit view, on 64-bit Windows only

// Office installation keys and a shared Office folder, made before the macro table is built.
void PrepareMacroMachine();

}  // namespace test
}  // namespace install
