/*
 * Checks the two pipe names against fixed results and the serial they are built from against the
 * volume itself.
 */
#include "traylink/pipe_names.h"

#include <gtest/gtest.h>

namespace traylink {
namespace {

struct PipeNameCase {
    uint32_t serial;
    const wchar_t* servicePipe;
    DWORD processId;
    const wchar_t* callbackPipe;
};

// The zero serial shows why the callback pipe's fixed fields are 82EF and 4BCF.
const PipeNameCase kCases[] = {
    {0x1234ABCD, L"\\\\.\\pipe\\{51ADE7F7-2EBC-5E03-AF09-AB5DDC874105}_", 0x1F4,
     L"\\\\.\\pipe\\{000001F4-82EF-4BCF-AF09-AB5DDC874105}_"},
    {0xFFFFFFFF, L"\\\\.\\pipe\\{3F793C29-82EE-4BCE-9CD4-FF8FCA529537}_", 0xDEADBEEF,
     L"\\\\.\\pipe\\{DEADBEEF-82EF-4BCF-9CD4-FF8FCA529537}_"},
    {0, L"\\\\.\\pipe\\{3F793C2A-82EF-4BCF-9CD4-FF90CA529538}_", 8,
     L"\\\\.\\pipe\\{00000008-82EF-4BCF-9CD4-FF90CA529538}_"},
};

// The serial is added to the zero-serial fields with carries dropped: 3F793C2A + 1234ABCD gives
// 51ADE7F7, and 82EF + ABCD gives 12EBC, kept as 2EBC. The callback name starts with the process
// id in eight digits, 0x1F4 as 000001F4.
TEST(PipeNames, FollowTheVolumeSerialWithWrapAround) {
    for (const PipeNameCase& c : kCases) {
        EXPECT_EQ(TrayServicePipeName(c.serial), c.servicePipe) << std::hex << c.serial;
        EXPECT_EQ(CallbackPipeName(c.serial, c.processId), c.callbackPipe) << std::hex << c.serial;
    }
}

TEST(PipeNames, SystemVolumeSerialIsTheWindowsVolumes) {
    DWORD serial = 0;
    ASSERT_TRUE(::GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(SystemVolumeSerial(), serial);
}

}  // namespace
}  // namespace traylink
