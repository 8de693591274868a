/*
 * Builds GUID-shaped pipe names by adding fixed constants to a volume serial, so equal inputs give
 * equal names.
 */
#include "traylink/pipe_names.h"

#include <cwchar>
#include <cwctype>

namespace traylink {
namespace {

// The fields wrap at 32 bits; the 16-bit fields take the low or high half of the sum.
uint16_t Low16(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
uint16_t High16(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

std::wstring FormatPipeName(uint32_t field1, uint16_t field2, uint16_t field3, uint32_t volumeSerial) {
    const uint32_t shared = volumeSerial + 0x9CD4FF90u;
    wchar_t name[96];
    _snwprintf(name, ARRAYSIZE(name), L"\\\\.\\pipe\\{%08X-%04X-%04X-%04X-%04X%08X}_", field1, field2, field3,
               High16(shared), Low16(shared), volumeSerial + 0xCA529538u);
    // _snwprintf leaves out the terminator when the text fills the buffer.
    name[ARRAYSIZE(name) - 1] = L'\0';
    return name;
}

}  // namespace

uint32_t SystemVolumeSerial() {
    wchar_t folder[MAX_PATH] = {};
    UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH);
    // A length of MAX_PATH or more is the size needed, and folder then holds no usable path.
    if (length == 0 || length >= MAX_PATH) return kFallbackVolumeSerial;
    if (std::iswalpha(folder[0])) folder[3] = L'\0';  // "C:\" is what GetVolumeInformation wants
    DWORD serial = 0;
    if (!::GetVolumeInformationW(folder, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return kFallbackVolumeSerial;
    return serial;
}

// Serial 0x1234ABCD gives {51ADE7F7-2EBC-5E03-AF09-AB5DDC874105}_ after the pipe prefix.
std::wstring TrayServicePipeName(uint32_t volumeSerial) {
    return FormatPipeName(volumeSerial + 0x3F793C2Au, Low16(volumeSerial - 0x7D11u),
                          Low16((volumeSerial >> 16) + 0x4BCFu), volumeSerial);
}

// The process id fills the first field, so processes running at the same time get different names
// for the same serial.
std::wstring CallbackPipeName(uint32_t volumeSerial, DWORD processId) {
    return FormatPipeName(processId, 0x82EF, 0x4BCF, volumeSerial);
}

}  // namespace traylink
