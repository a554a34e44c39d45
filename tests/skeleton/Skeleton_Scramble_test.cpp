// The running key that hides the texts of kind-2 sprite records. Its bytes are the format of
// every game file already written with skeleton sprites: the literals below were taken once from
// the key as files were written with it, and a change of the seed or of the step shows here
// instead of leaving those files unreadable.
#include "Skeleton_TestSupport.h"
#include "gamefile/GameFile_Sprites.h"
#include "skeleton/Skeleton_Scramble.h"
#include "skeleton/Skeleton_Sprite.h"
#include "support/Console_Capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The key for the first 32 bytes of a text.
const uint8_t kFirstKeys[32] = {0xA5, 0x9C, 0x27, 0x36, 0xF9, 0xE0, 0x9B, 0x1A, 0x8D, 0x64, 0x4F,
                                0x3E, 0x61, 0x28, 0x43, 0xA2, 0x75, 0x2C, 0x77, 0x46, 0xC9, 0x70,
                                0xEB, 0x2A, 0x5D, 0xF4, 0x9F, 0x4E, 0x31, 0xB8, 0x93, 0xB2};

// A skeleton text as a kind-2 record stores it.
const char kPlainSkeleton[] = R"({"bones": [{"name": "root"}]})";
const uint8_t kHiddenSkeleton[29] = {0x20, 0xBE, 0x89, 0xA5, 0x67, 0x45, 0x0E, 0x3C, 0xC7, 0x84,
                                     0xAA, 0xB9, 0x83, 0x96, 0xA4, 0x0F, 0xDA, 0x4E, 0xB1, 0x66,
                                     0xEB, 0xE2, 0x5A, 0x99, 0xD1, 0x16, 0x1C, 0xAB, 0xAE};

TEST(SkeletonScramble, TheKeyScheduleOfFilesAlreadyWritten) {
    uint8_t key = skeleton_scramble::kSeed;
    for (size_t i = 0; i < sizeof kFirstKeys; ++i) {
        EXPECT_EQ(key, kFirstKeys[i]) << "byte " << i;
        key = skeleton_scramble::Advance(key);
    }
    // Zeros show the key itself: after 256 bytes it starts again from the seed.
    std::vector<uint8_t> zeros(300, 0);
    skeleton_scramble::Scramble(zeros.data(), zeros.size());
    EXPECT_EQ(std::vector<uint8_t>(zeros.begin() + 254, zeros.begin() + 262),
              (std::vector<uint8_t>{0xF3, 0x92, 0xA5, 0x9C, 0x27, 0x36, 0xF9, 0xE0}));
    EXPECT_EQ(std::vector<uint8_t>(zeros.begin(), zeros.begin() + 32),
              std::vector<uint8_t>(kFirstKeys, kFirstKeys + 32));
}

TEST(SkeletonScramble, HidesAKnownTextAsFilesHoldIt) {
    std::vector<uint8_t> text(kPlainSkeleton, kPlainSkeleton + sizeof kPlainSkeleton - 1);
    skeleton_scramble::Scramble(text.data(), text.size());
    EXPECT_EQ(text, std::vector<uint8_t>(kHiddenSkeleton, kHiddenSkeleton + sizeof kHiddenSkeleton));
    // The game-file writer stores the same bytes after the record's six words.
    const std::vector<uint8_t> record =
        gamefile::SkeletonKindData(kPlainSkeleton, "", std::vector<uint8_t>(), 1, 1, true);
    ASSERT_EQ(record.size(), 24 + sizeof kHiddenSkeleton);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 24, record.end()),
              std::vector<uint8_t>(kHiddenSkeleton, kHiddenSkeleton + sizeof kHiddenSkeleton));
}

TEST(SkeletonScramble, ARecordWithTheKnownBytesReadsAsASkeleton) {
    ConsoleCapture console;
    skeleton_test::FakeTextures textures;
    CSkeletonSprite sprite;
    ASSERT_TRUE(sprite.FromChunk(kHiddenSkeleton, sizeof kHiddenSkeleton, int32_t(sizeof kHiddenSkeleton), 0, 0, 1, 1,
                                 "spr_known"))
        << console.debug.text;
    ASSERT_NE(sprite.Data(), nullptr);
    ASSERT_EQ(sprite.Data()->bones.size(), 1u);
    EXPECT_EQ(sprite.Data()->bones[0]->name, "root");
}

TEST(SkeletonScramble, UnhidingUndoesHidingOverMoreThanOnePeriod) {
    std::vector<uint8_t> bytes(700);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    const std::vector<uint8_t> plain = bytes;
    skeleton_scramble::Scramble(bytes.data(), bytes.size());
    EXPECT_NE(bytes, plain);
    skeleton_scramble::Descramble(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, plain);
}

} // namespace
