// The delta release's installer side: its manifest, the patch decoder, finding the installed
// base and rebuilding the new set, on real zstd patches (fixtures/make_delta_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/result_codes.h"
#include "framework/crypt_digest.h"
#include "install/archive/crc32.h"
#include "install/delta/delta_manifest.h"
#include "install/delta/delta_rebuild.h"
#include "install/delta/installed_base.h"
#include "install/delta/parallel_rebuild.h"
#include "install/delta/patch_decoder.h"
#include "install_test_support.h"

namespace {

using installtest::FileExists;
using installtest::ReadFileBytes;
using installtest::TempFolder;
using installtest::WriteFileBytes;

// Follows a delta release from its manifest text to the rebuilt files. DeltaFixture holds three
// versions of a small file set and produces the manifest, an installed base and the unpacked steps
// that belong together. The tests parse that manifest, apply a patch, find the installed base and
// rebuild the new set from it, and also feed in altered input that has to be refused. The last
// test runs the scheduler alone, with counters in place of files. The binary versions and patches
// are read from a folder beside the test program.
std::wstring FixtureFolder() {
    wchar_t module[MAX_PATH];
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    return folder.substr(0, folder.find_last_of(L'\\')) + L"\\delta_fixtures";
}

std::string Fixture(const wchar_t* name) { return ReadFileBytes(FixtureFolder() + L"\\" + name); }

// Eight lower-case digits with leading zeros, the form the parser accepts: 0xabcd becomes
// 0000abcd. The ninth char is for the terminator.
std::string Hex8(uint32_t value) {
    char text[9];
    wsprintfA(text, "%08x", value);
    return text;
}

std::string Crc(const std::string& bytes) {
    return Hex8(install::Crc32Update(0, bytes.data(), bytes.size()));
}

std::string Sha(const std::string& bytes) {
    // SHA-256 needs the AES provider type, since the older PROV_RSA_FULL does not offer it.
    fw::CCryptDigest sha(CALG_SHA_256, PROV_RSA_AES);
    sha.Update(bytes.data(), bytes.size());
    const std::wstring hex = sha.HexDigest();
    // Hex digits are plain ASCII, so cutting each wide character down to a char loses nothing.
    return std::string(hex.begin(), hex.end());
}

// The size and CRC pair shared by need, file and step lines. For keep it starts with 13, the
// length of "kept records" and its newline.
std::string Sums(const std::string& bytes) { return std::to_string(bytes.size()) + "\t" + Crc(bytes); }

// Three versions: base 0 and base 1 (the oldest first), then the new set.
//   sig.dat    v0 -> v1 -> v2, patched at each step
//   keep.dat   the same in every version: the delta keeps it
//   day.dat    absent from both bases, whole in the new set
//   back.dat   in base 0, gone in base 1, back (whole) in the new set
struct DeltaFixture {
    std::string v0 = Fixture(L"v0.bin"), v1 = Fixture(L"v1.bin"), v2 = Fixture(L"v2.bin");
    std::string p01 = Fixture(L"p01.zst"), p12 = Fixture(L"p12.zst");
    std::string keep = "kept records\n", day = "the day's records\n", back = "back again\n";
    std::string backOld = "old back\n";

    // Needs and steps refer to bases by index, so the base lines come first, and each file line
    // comes before its steps. Step n leads from version n to the next and carries the size and CRC
    // of its result: for sig.dat, step 0 gives v1 and step 1 gives v2. keep.dat has no step, which
    // is how a kept file is written. A caller can pass sigSha to put a wrong digest on sig.dat
    // alone.
    std::string Manifest(const std::string& sigSha = "") const {
        std::string m = "vdb-delta\t1\nrelease\t300\nbase\t100\nbase\t200\n";
        m += "need\t0\t" + Sums(v0) + "\tbd\\sig.dat\n";
        m += "need\t0\t" + Sums(keep) + "\tbd\\keep.dat\n";
        m += "need\t1\t" + Sums(v1) + "\tbd\\sig.dat\n";
        m += "need\t1\t" + Sums(keep) + "\tbd\\keep.dat\n";
        m += "file\t521\t" + Sums(v2) + "\t" + (sigSha.empty() ? Sha(v2) : sigSha) + "\tbd\\sig.dat\n";
        m += "step\t0\tpatch\t" + Sums(v1) + "\tbd\\sig.dat\n";
        m += "step\t1\tpatch\t" + Sums(v2) + "\tbd\\sig.dat\n";
        m += "file\t521\t" + Sums(keep) + "\t" + Sha(keep) + "\tbd\\keep.dat\n";
        m += "file\t521\t" + Sums(day) + "\t" + Sha(day) + "\tbd\\day.dat\n";
        m += "step\t1\twhole\t" + Sums(day) + "\tbd\\day.dat\n";
        m += "file\t521\t" + Sums(back) + "\t" + Sha(back) + "\tbd\\back.dat\n";
        // After step 0 the file does not exist, so there is no content to describe. Step 1 then
        // brings it whole and needs nothing from the old copy.
        m += "step\t0\tnone\t0\t00000000\tbd\\back.dat\n";
        m += "step\t1\twhole\t" + Sums(back) + "\tbd\\back.dat\n";
        return m;
    }

    install::DeltaManifest Parsed(const std::string& sigSha = "") const {
        install::DeltaManifest manifest;
        const std::string text = Manifest(sigSha);
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        // A failed parse is reported and the test goes on with what was read.
        EXPECT_TRUE(install::ParseDeltaManifest(text.data(), text.size(), manifest));
        return manifest;
    }

    void InstallBase(const TempFolder& root, int base) const {
        WriteFileBytes(root / L"bd\\sig.dat", base == 0 ? v0 : v1);
        WriteFileBytes(root / L"bd\\keep.dat", keep);
        // The manifest does not list this file among base 0's needs, so its old bytes play no part
        // in recognizing the base.
        if (base == 0) WriteFileBytes(root / L"bd\\back.dat", backOld);
    }

    // The first folder is the step's index and the rest is the item's path. There is nothing for
    // keep.dat or for step 0 of back.dat, as neither has any content to unpack.
    void UnpackSteps(const TempFolder& steps) const {
        WriteFileBytes(steps / L"0\\bd\\sig.dat", p01);
        WriteFileBytes(steps / L"1\\bd\\sig.dat", p12);
        WriteFileBytes(steps / L"1\\bd\\day.dat", day);
        WriteFileBytes(steps / L"1\\bd\\back.dat", back);
    }
};

TEST(DeltaManifest, ReadsBasesNeedsFilesAndSteps) {
    DeltaFixture fx;
    const install::DeltaManifest manifest = fx.Parsed();
    ASSERT_EQ(manifest.bases.size(), 2u);
    EXPECT_EQ(manifest.release, L"300");
    EXPECT_EQ(manifest.bases[1].identity, L"200");
    ASSERT_EQ(manifest.bases[0].needs.size(), 2u);
    EXPECT_EQ(manifest.bases[0].needs[0].size, fx.v0.size());
    ASSERT_EQ(manifest.files.size(), 4u);
    EXPECT_EQ(manifest.files[0].path, L"bd\\sig.dat");
    EXPECT_EQ(manifest.files[0].steps.size(), 2u);
    // Files keep the order of the manifest, so index 3 is back.dat, whose first step is the none
    // step.
    EXPECT_EQ(manifest.files[3].steps[0].kind, install::DeltaStepKind::kNone);
    EXPECT_EQ(install::DeltaPayloadFlags(manifest), 1u);
}

TEST(DeltaManifest, RefusesMalformedLines) {
    // Has a single base, so 0 is the only valid index for a need or a step, and the rows that use
    // 1 point past it.
    const std::string head = "vdb-delta\t1\nrelease\t3\nbase\t1\n";
    // A well-formed line, so that a row built on it is refused for what is added after it or left
    // out before it.
    const std::string file = "file\t521\t4\t0000abcd\t" + std::string(64, 'a') + "\tbd\\x\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"no header", "release\t3\nbase\t1\n" + file},
        {"other version", "vdb-delta\t2\nrelease\t3\nbase\t1\n"},
        {"no base", "vdb-delta\t1\nrelease\t3\n" + file},
        {"need of a missing base", head + "need\t1\t4\t0000abcd\tbd\\x\n"},
        {"short CRC", head + "need\t0\t4\tabcd\tbd\\x\n"},
        {"path leaving the root", head + "file\t521\t4\t0000abcd\t" + std::string(64, 'a') + "\t..\\x\n"},
        {"unknown archive", head + "file\t511\t4\t0000abcd\t" + std::string(64, 'a') + "\tbd\\x\n"},
        {"upper-case digest", head + "file\t521\t4\t0000abcd\t" + std::string(64, 'A') + "\tbd\\x\n"},
        {"step of no file", head + file + "step\t0\twhole\t4\t0000abcd\tbd\\y\n"},
        {"step from the new set", head + file + "step\t1\twhole\t4\t0000abcd\tbd\\x\n"},
        {"unknown step kind", head + file + "step\t0\tcopy\t4\t0000abcd\tbd\\x\n"},
        {"file twice", head + file + file},
        {"unknown record", head + "extra\t1\n"},
    };
    for (const Case& c : cases) {
        install::DeltaManifest manifest;
        EXPECT_FALSE(install::ParseDeltaManifest(c.text.data(), c.text.size(), manifest)) << c.what;
    }
}

TEST(DeltaPatch, AppliesAgainstItsReferenceOnly) {
    DeltaFixture fx;
    const auto* v0 = reinterpret_cast<const unsigned char*>(fx.v0.data());
    const auto* patch = reinterpret_cast<const unsigned char*>(fx.p01.data());
    std::vector<unsigned char> out;
    ASSERT_TRUE(install::ApplyPatch(v0, fx.v0.size(), patch, fx.p01.size(), fx.v1.size(), out));
    EXPECT_EQ(std::string(out.begin(), out.end()), fx.v1);

    // The caller states the size it expects, and one byte too many is enough for a refusal.
    EXPECT_FALSE(install::ApplyPatch(v0, fx.v0.size(), patch, fx.p01.size(), fx.v1.size() + 1, out))
        << "a size other than the frame's";
    std::string changedBase = fx.v0;
    // The length stays the same, so only the content can give the wrong reference away.
    changedBase[changedBase.size() / 2] ^= 0x20;
    EXPECT_FALSE(install::ApplyPatch(reinterpret_cast<const unsigned char*>(changedBase.data()),
                                     changedBase.size(), patch, fx.p01.size(), fx.v1.size(), out))
        << "another reference must fail the frame's checksum";
    std::string damaged = fx.p01;
    damaged[damaged.size() / 2] ^= 0x01;
    EXPECT_FALSE(install::ApplyPatch(v0, fx.v0.size(), reinterpret_cast<const unsigned char*>(damaged.data()),
                                     damaged.size(), fx.v1.size(), out));
    // The buffer behind v0 is not that long, so the length has to be refused before the reference
    // is read.
    EXPECT_FALSE(
        install::ApplyPatch(v0, install::kPatchCapBytes + 1, patch, fx.p01.size(), fx.v1.size(), out))
        << "a reference beyond the cap";
}

TEST(DeltaBase, FindsTheNewestBaseWhoseFilesAreInstalled) {
    DeltaFixture fx;
    const install::DeltaManifest manifest = fx.Parsed();
    struct Case {
        const char* what;
        int installed;  // -1: nothing installed
        // This file is overwritten after the base is installed, so one of the base's needs no
        // longer matches.
        const wchar_t* changedByHand;
        int expected;
    } cases[] = {
        {"base 0", 0, nullptr, 0},
        {"base 1", 1, nullptr, 1},
        {"nothing installed", -1, nullptr, install::kNoInstalledBase},
        {"base 1 with a kept file changed", 1, L"bd\\keep.dat", install::kNoInstalledBase},
        {"base 0 with its patched file changed", 0, L"bd\\sig.dat", install::kNoInstalledBase},
    };
    for (const Case& c : cases) {
        TempFolder root;
        // sig.dat is what tells the bases apart, v0 or v1, since keep.dat is the same in both.
        if (c.installed >= 0) fx.InstallBase(root, c.installed);
        if (c.changedByHand) WriteFileBytes(root / c.changedByHand, "edited");
        EXPECT_EQ(install::FindInstalledBase(manifest, root.path()), c.expected) << c.what;
        // Neither base is the release itself: sig.dat is not yet v2, and day.dat is missing.
        EXPECT_FALSE(install::IsDeltaReleaseInstalled(manifest, root.path())) << c.what;
    }
}

TEST(DeltaRebuild, RebuildsTheNewSetFromEitherBase) {
    DeltaFixture fx;
    const install::DeltaManifest manifest = fx.Parsed();
    TempFolder steps;
    // Unpacked once for both bases. From base 0, sig.dat goes through p01 to v1 and through p12 to
    // v2, while base 1 enters at step 1 and needs only p12.
    fx.UnpackSteps(steps);
    for (unsigned base = 0; base < 2; ++base) {
        TempFolder root, out;
        fx.InstallBase(root, static_cast<int>(base));
        std::vector<install::RebuiltFile> rebuilt;
        ASSERT_EQ(
            install::RebuildChangedFiles(manifest, base, {root.path(), steps.path(), out.path()}, rebuilt), 0)
            << "base " << base;
        EXPECT_EQ(ReadFileBytes(out / L"bd\\sig.dat"), fx.v2);
        EXPECT_EQ(ReadFileBytes(out / L"bd\\day.dat"), fx.day);
        EXPECT_EQ(ReadFileBytes(out / L"bd\\back.dat"), fx.back);
        EXPECT_FALSE(FileExists(out / L"bd\\keep.dat")) << "a kept file is not rebuilt";
        // sig.dat, day.dat and back.dat, in manifest order, which is why the first entry is
        // compared with v2.
        ASSERT_EQ(rebuilt.size(), 3u);
        EXPECT_EQ(rebuilt[0].size, fx.v2.size());

        // The rebuilt set is what the release installs: nothing left to do.
        for (const install::RebuiltFile& file : rebuilt)
            WriteFileBytes(root / file.path, ReadFileBytes(out / file.path));
        // This also covers keep.dat, which was never rebuilt and has to match as it was installed.
        EXPECT_TRUE(install::IsDeltaReleaseInstalled(manifest, root.path()));
    }
}

TEST(DeltaRebuild, AResultThatFailsItsCheckIsNotLeftBehind) {
    DeltaFixture fx;
    struct Case {
        const char* what;
        std::string sigSha;       // the manifest's SHA-256 of sig.dat; empty: the right one
        const wchar_t* dropItem;  // a step item missing from the unpacked archive
        bool changeInstalled;     // the installed file is not the base's
    } cases[] = {
        {"a SHA-256 the result does not have", std::string(64, 'b'), nullptr, false},
        {"a step item missing", "", L"1\\bd\\sig.dat", false},
        {"the installed file changed after the base was found", "", nullptr, true},
    };
    for (const Case& c : cases) {
        // The wrong digest has the right length and case, so the manifest still parses and the
        // mismatch comes out only when the result is checked.
        const install::DeltaManifest manifest = fx.Parsed(c.sigSha);
        TempFolder root, steps, out;
        fx.InstallBase(root, 0);
        fx.UnpackSteps(steps);
        // Without p12 the chain from base 0 gets as far as v1 and cannot go on.
        if (c.dropItem) ::DeleteFileW((steps / c.dropItem).c_str());
        // One byte longer than v0, so neither the size nor the CRC is the base's any more.
        if (c.changeInstalled) WriteFileBytes(root / L"bd\\sig.dat", fx.v0 + "x");
        std::vector<install::RebuiltFile> rebuilt;
        EXPECT_EQ(install::RebuildChangedFiles(manifest, 0, {root.path(), steps.path(), out.path()}, rebuilt),
                  config::kResultExtractionFailed)
            << c.what;
        // A file under the final name would look finished to whoever reads the folder next.
        EXPECT_FALSE(FileExists(out / L"bd\\sig.dat")) << c.what;
    }
}

// Eight jobs are offered to four threads. Two jobs of half the budget plus one byte each come to
// more than the budget, so a second may not start beside the first. Jobs of 1 MiB fit together, so
// some have to overlap.
TEST(DeltaRebuild, ParallelRebuildsStayWithinTheMemoryBudget) {
    struct Case {
        const char* what;
        uint64_t bytes;
        bool oneAtATime;
    } cases[] = {
        {"files of more than half the budget run one at a time", install::kRebuildMemoryBudget / 2 + 1, true},
        {"small files run side by side", 1 << 20, false},
    };
    for (const Case& c : cases) {
        // Changed by several threads at once, so the lambda goes through the Interlocked
        // functions. most keeps the highest number of jobs seen together.
        volatile LONG inFlight = 0, most = 0;
        std::vector<int> codes;
        const int code = install::RunRebuilds(
            std::vector<uint64_t>(8, c.bytes), 4,
            [&](size_t) {
                // A job counts as running from here until after its 30 ms sleep, which gives jobs
                // that may run together time to overlap.
                const LONG now = ::InterlockedIncrement(&inFlight);
                // Raises most to now unless it is already as high. If another thread changes most
                // in between, the exchange does nothing and the loop reads it again. With threads
                // at 2 and 3, the result is 3 in either order.
                for (LONG seen = most; now > seen; seen = most)
                    ::InterlockedCompareExchange(&most, now, seen);
                ::Sleep(30);
                ::InterlockedDecrement(&inFlight);
                return 0;
            },
            codes);
        EXPECT_EQ(code, 0) << c.what;
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 8) << c.what;
        if (c.oneAtATime)
            EXPECT_EQ(most, 1) << c.what;
        else
            EXPECT_GT(most, 1) << c.what;
    }
    // The first failure stops what has not started and is the answer.
    std::vector<int> codes;
    // A single thread takes the jobs in order: 0 and 1 succeed, and 2 returns 117.
    EXPECT_EQ(install::RunRebuilds(
                  std::vector<uint64_t>(6, 1), 1, [](size_t i) { return i == 2 ? 117 : 0; }, codes),
              117);
    // Job 3 was never started, and -1 marks that, as distinct from the 0 of a job that succeeded.
    EXPECT_EQ(codes[3], -1);
}

}  // namespace
