/*
 * Checks how a configured list of signer thumbprints is normalised, and that files without a
 * signature never reach the trusted verdict. Parsing reduces each accepted pin to 64 lower-case
 * hex digits, the same form as kPin.
 */
#include "config/maker_signature.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kPin = L"b490fa33c1be8bb08b138c9712fb139fe5e5bf2b3e0598d2c6faefff5460d4a4";

TEST(MakerPins, Parsing) {
    using Pins = std::vector<std::wstring>;
    std::wstring upper = kPin;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    std::wstring colons;
    // Puts a colon before each pair except the first: 64 digits become 32 pairs with 31 colons.
    for (size_t i = 0; i < kPin.size(); i += 2) colons += (i ? L":" : L"") + kPin.substr(i, 2);
    const std::wstring other(64, L'a');

    EXPECT_EQ(config::ParseMakerPins(kPin), Pins{kPin});
    EXPECT_EQ(config::ParseMakerPins(upper), Pins{kPin});
    EXPECT_EQ(config::ParseMakerPins(colons), Pins{kPin});
    EXPECT_EQ(config::ParseMakerPins(L" " + kPin + L" ; " + other + L","), (Pins{kPin, other}));
    EXPECT_EQ(config::ParseMakerPins(L""), Pins{});
    EXPECT_EQ(config::ParseMakerPins(kPin.substr(1)), Pins{});                             // 63 digits
    EXPECT_EQ(config::ParseMakerPins(kPin + L"0"), Pins{});                                // 65 digits
    // A bad item is dropped on its own; the valid pin after it is kept.
    EXPECT_EQ(config::ParseMakerPins(L"z" + kPin.substr(1) + L";" + other), Pins{other});  // not hex
}

TEST(MakerSignature, MissingAndUnsignedFilesAreNotTrusted) {
    EXPECT_NE(config::VerifyMakerSignature(L"C:\\no\\such\\file.dll", {kPin}),
              config::SignatureVerdict::kTrusted);
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Uses the running test program as the unsigned file, so this test needs a test binary without
    // a signature.
    EXPECT_EQ(config::VerifyMakerSignature(self, {kPin}), config::SignatureVerdict::kNoSignature);
    EXPECT_EQ(config::SignerThumbprint(self), L"");
}

}  // namespace
