/*
 * Checks the digest that ties a stored machine identifier to its check half, then the rules that
 * decide whether a stored value is reused or derived again from the hardware text. The fixed
 * digests anchor the rest: the later tests build their stored values and expectations with
 * MidDigestText itself. The decision tests work on plain strings, while the last test goes through
 * GetMachineId and so depends on registry state.
 */
#include "config/machine_id.h"

#include <gtest/gtest.h>

#include <string>

#include "config/machine_id_digest.h"

namespace {

using config::DecideMachineId;
using config::MidDigestText;

// Expected values come from an independent implementation (scripts/vdbsuite.py digest_text).
TEST(MidDigest, MatchesTheSuitesDoubleFinalisation) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "5d2735c78b4ad61d0f6b5933aef45e4f"},
        {"abc", "ab32b7d610b8276088dc6cdcfe9adbf3"},  // plain MD5 would be 900150983cd2...
        {"Mid2Failed", "30908dae359c9665d70190674e7dc5a0"},
        {"GenuineIntel:178bfbff", "5babae2744b5c2702a75b73931d862b4"},
        {std::string(55, 'a'), "d1de83ec7560036ac2806b328e416569"},  // padding fits the block
        {std::string(56, 'a'), "68659628a1ec2b4918c0a7536b4f4749"},  // padding needs a second block
        {std::string(64, 'a'), "82f84856aee7de736c15364291f85670"},
        {std::string(259, 'x'), "cea38ec154f7bd2dbf6e08688fbc014c"},
        {std::string(300, 'x'), "cea38ec154f7bd2dbf6e08688fbc014c"},  // cut to the 260-byte buffer
    };
    for (const auto& c : cases) EXPECT_EQ(MidDigestText(c.text), c.digest) << c.text.size() << " bytes";
}

// A valid stored value is 64 characters: a 32-character identifier followed by the digest of that
// identifier.
TEST(MachineId, StoredValueRules) {
    const std::string id = "5babae2744b5c2702a75b73931d862b4";
    const std::string check = MidDigestText(id);
    std::string upperCheck = check;
    for (char& c : upperCheck) c = static_cast<char>(toupper(c));
    const std::string hardware = "AuthenticAMD:0789fbff";
    const std::string derived = MidDigestText(hardware);

    const struct {
        const char* name;
        std::string stored;
        bool reused;
    } cases[] = {
        {"valid", id + check, true},
        {"upper-case check half", id + upperCheck, true},
        {"check half does not match", id + MidDigestText("other"), false},
        {"63 characters", (id + check).substr(0, 63), false},
        {"65 characters", id + check + "0", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        // An empty valueToStore means the registry stays as it is. A rejected value is replaced by
        // the derived identifier plus its digest, a text of the same form as the "valid" case, so
        // the next call reuses it.
        const config::MachineIdDecision decision = DecideMachineId(c.stored, hardware);
        if (c.reused) {
            EXPECT_EQ(decision.identifier, id) << c.name;
            EXPECT_EQ(decision.valueToStore, "") << c.name;
        } else {
            EXPECT_EQ(decision.identifier, derived) << c.name;
            EXPECT_EQ(decision.valueToStore, derived + MidDigestText(derived)) << c.name;
        }
    }
}

TEST(MachineId, NoHardwareTextGivesMid2FailedAndStoresNothing) {
    // "garbage" fails the length rule and the empty hardware text leaves nothing to derive from.
    // The fallback is not stored, so it cannot be taken later for a real identifier.
    const config::MachineIdDecision decision = DecideMachineId("garbage", "");
    EXPECT_EQ(decision.identifier, MidDigestText("Mid2Failed"));
    EXPECT_EQ(decision.valueToStore, "");
}

TEST(MachineId, StoredAndReadBackThroughTheRegistry) {
    // The test runs in a private prefix: the first call derives and stores, the second reuses.
    const std::wstring first = config::GetMachineId();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(config::GetMachineId(), first);
    // The argument behaves like a buffer size with room for a terminator: 10 gives 9 characters.
    EXPECT_EQ(config::GetMachineId(10), first.substr(0, 9));
}

}  // namespace
