#include "system/self_protection.h"

#include "framework/unique_handle.h"

namespace sys {
namespace {

constexpr wchar_t kDevice[] = L"\\\\.\\TarvoSelfProtection";
// CTL_CODE(FILE_DEVICE_UNKNOWN, 0x813, METHOD_BUFFERED, FILE_ANY_ACCESS)
constexpr DWORD kTrustQuery = 0x0022204C;

}  // namespace

bool QuerySelfProtectionDevice(DWORD processId) {
    fw::UniqueFile device(::CreateFileW(kDevice, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (!device) return false;
    DWORD answer = 0, returned = 0;
    if (!::DeviceIoControl(device.get(), kTrustQuery, &processId, sizeof(processId), &answer, sizeof(answer), &returned,
                           nullptr))
        return false;
    return answer != 0;
}

}  // namespace sys
