// Particle types: the table's ids, the defaults and what each setter stores.
#include "particles/Particle_TestSupport.h"

#include "particles/Particle_Effects.h"

#include <functional>

namespace {

using TypeTest = ParticleTest;

// Pins down how indices are handed out: a freed slot is filled before the table grows, and the
// lowest free one goes first. The length counts slots, not live types.
TEST_F(TypeTest, IndicesAreReusedLowestFirstAndTheTableOnlyGrowsWhenFull) {
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 2);
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_TableLength(), 3);

    for (int i = 0; i < 5; ++i) ParticleType_Create(); // 3 .. 7
    // The order 6, 2, 4 is deliberately unsorted: reuse of the latest freed index would give 4
    // first and reuse of the oldest would give 6, while the lowest is 2.
    ParticleType_Destroy(6);
    ParticleType_Destroy(2);
    ParticleType_Destroy(4);
    ParticleType_Destroy(4); // a second destroy of the same index changes nothing
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_Create(), 4);
    // If the repeated destroy had listed index 4 twice, it would come back here in place of 6.
    EXPECT_EQ(ParticleType_Create(), 6);
    // Indices 0 to 7 are all in use again, so this creation has to add a slot.
    EXPECT_EQ(ParticleType_Create(), 8);
    EXPECT_EQ(ParticleType_TableLength(), 9);
}

TEST_F(TypeTest, ANewTypeHasTheDefaults) {
    const ParticleType* t = ParticleType_Get(ParticleType_Create());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_TRUE(t->animate);
    EXPECT_EQ(t->shape, PT_SHAPE_PIXEL);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->lifeMax, 100);
    // Directions run anticlockwise in degrees with y growing downwards, so 270 points down the
    // screen.
    EXPECT_EQ(t->gravityDirection, 270.0f);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_ONE);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
    EXPECT_EQ(t->alpha[2], 1.0f);
    EXPECT_EQ(t->sizeMin, 1.0f);
    EXPECT_EQ(t->xscale, 1.0f);
    EXPECT_FALSE(t->additive);
}

// Clear puts back every default, the blend mode too; only extra 1..3 stay.
TEST_F(TypeTest, ClearReturnsEverythingButTheExtraBoundsToTheDefaults) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetBlend(type, true);
    // The last three arguments are stored in extra, which is why 4 and 6 are still found there
    // after the clear.
    ParticleType_SetColorRGB(type, 1, 2, 3, 4, 5, 6);
    ParticleType_SetLife(type, 5, 9);
    ParticleType_SetGravity(type, 2, 90);
    ParticleType_SetAlpha1(type, 0.25f);
    ParticleType_SetSprite(type, 3, false, true, true);
    ParticleType_Clear(type);
    const ParticleType* t = ParticleType_Get(type);
    EXPECT_FALSE(t->additive);
    EXPECT_EQ(t->extra[0], 4);
    EXPECT_EQ(t->extra[2], 6);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_ONE);
    EXPECT_EQ(t->colour[0], 0xFFFFFF);
    EXPECT_EQ(t->colour[1], 0xFFFFFF);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->gravityDirection, 270.0f);
    EXPECT_EQ(t->gravityAmount, 0.0f);
    EXPECT_EQ(t->alpha[1], 1.0f);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_TRUE(t->animate);
    EXPECT_FALSE(t->randomFrame);
}

// The two setters are not symmetrical, so their order matters: setting a shape puts the sprite
// back to -1, while setting a sprite leaves the shape stored. A type that needs both must get its
// shape first.
TEST_F(TypeTest, ShapeDropsTheSpriteAndSpriteKeepsTheShape) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_RING);
    ParticleType_SetSprite(type, 4, false, true, false);
    const ParticleType* t = ParticleType_Get(type);
    EXPECT_EQ(t->shape, PT_SHAPE_RING);
    EXPECT_EQ(t->sprite, 4);
    EXPECT_FALSE(t->animate);
    EXPECT_TRUE(t->stretch);
    ParticleType_SetShape(type, PT_SHAPE_STAR);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->shape, PT_SHAPE_STAR);
}

TEST_F(TypeTest, AlphaSettersSpreadTheirValuesOverTheThreePoints) {
    const int32_t type = ParticleType_Create();
    // The setters write into the type in place, so this one pointer shows the result of each call
    // below.
    const ParticleType* t = ParticleType_Get(type);
    // The middle point becomes the mean of the two ends, here (1 + 0) / 2 = 0.5. The setter with
    // one value writes it to the three points alike.
    ParticleType_SetAlpha2(type, 1, 0);
    EXPECT_EQ(t->alpha[0], 1.0f);
    EXPECT_EQ(t->alpha[1], 0.5f);
    EXPECT_EQ(t->alpha[2], 0.0f);
    ParticleType_SetAlpha1(type, 0.3f);
    EXPECT_EQ(t->alpha[0], 0.3f);
    EXPECT_EQ(t->alpha[2], 0.3f);
    ParticleType_SetAlpha3(type, 0.1f, 0.2f, 0.7f);
    EXPECT_EQ(t->alpha[1], 0.2f);
    EXPECT_EQ(t->alpha[2], 0.7f);
}

TEST_F(TypeTest, ColourSettersChooseTheModeAndKeepWhatTheyDoNotSet) {
    const int32_t type = ParticleType_Create();
    const ParticleType* t = ParticleType_Get(type);
    ParticleType_SetColor3(type, 0x11, 0x22, 0x33);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_THREE);
    // Only the first colour is written; 0x22 and 0x33 remain from the call before, although the
    // mode no longer fades through them.
    ParticleType_SetColor1(type, 0x44);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_ONE);
    EXPECT_EQ(t->colour[0], 0x44);
    EXPECT_EQ(t->colour[1], 0x22);
    EXPECT_EQ(t->colour[2], 0x33);
    ParticleType_SetColor2(type, 0x55, 0x66);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_TWO);
    EXPECT_EQ(t->colour[2], 0x33);
    ParticleType_SetColorMix(type, 0x77, 0x88);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_MIX);
    ParticleType_SetColorHSV(type, 10, 20, 30, 40, 50, 60);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_HSV);
    // The six arguments fill the three colours first and then the three extras, in the order
    // given.
    const int32_t expected[6] = {10, 20, 30, 40, 50, 60};
    const int32_t stored[6] = {t->colour[0], t->colour[1], t->colour[2], t->extra[0], t->extra[1], t->extra[2]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(stored[i], expected[i]) << i;
}

// Every operation given an index that names no type changes nothing and makes no type.
TEST_F(TypeTest, IndicesThatNameNoTypeAreIgnored) {
    const int32_t kept = ParticleType_Create();
    const int32_t destroyed = ParticleType_Create();
    ParticleType_Destroy(destroyed);
    const std::function<void(int32_t)> operations[] = {
        [](int32_t t) { ParticleType_Clear(t); },
        [](int32_t t) { ParticleType_SetShape(t, 3); },
        [](int32_t t) { ParticleType_SetSprite(t, 1, true, true, true); },
        [](int32_t t) { ParticleType_SetSize(t, 1, 2, 3, 4); },
        [](int32_t t) { ParticleType_SetLife(t, 1, 2); },
        [](int32_t t) { ParticleType_SetStep(t, 1, 2); },
        [](int32_t t) { ParticleType_SetSpeed(t, 1, 2, 3, 4); },
        [](int32_t t) { ParticleType_SetColorRGB(t, 1, 2, 3, 4, 5, 6); },
        [](int32_t t) { ParticleType_SetAlpha2(t, 1, 0); },
        [](int32_t t) { ParticleType_SetBlend(t, true); },
        [](int32_t t) { ParticleType_Destroy(t); },
    };
    // Covers each way to miss: negative numbers at both extremes, an emptied slot inside the table
    // (index 1), the first index past its end (2) and one far beyond it.
    for (int32_t index : {-1, destroyed, 2, 1000000, INT32_MIN}) {
        for (const auto& operation : operations) operation(index);
        EXPECT_FALSE(ParticleType_Exists(index)) << index;
    }
    EXPECT_TRUE(ParticleType_Exists(kept));
    // Still the two slots made at the start, the destroyed one included, so no setter has grown
    // the table to reach a large index.
    EXPECT_EQ(ParticleType_TableLength(), 2);
    EXPECT_EQ(ParticleType_Get(kept)->shape, PT_SHAPE_PIXEL);
}

// Freeing the table also has to clear the effects' record that their types exist; otherwise they
// would go on using indices that no longer name their types. Numbering starts again at 0.
TEST_F(TypeTest, FreeAllEmptiesTheTableAndTheEffectsMakeTheirTypesAgain) {
    Effect_CreateTypes();
    ASSERT_TRUE(Effect_TypesCreated());
    ParticleType_FreeAll();
    EXPECT_EQ(ParticleType_TableLength(), 0);
    EXPECT_FALSE(Effect_TypesCreated());
    EXPECT_EQ(ParticleType_Create(), 0);
}

} // namespace
