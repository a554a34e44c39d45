// Drawing systems on the recording device: the vertices of shape particles, blending, draw
// order, sprite frames, embedded shape images, the particles that cannot be drawn, and the depth
// queries and depth merge of the room drawing pass.
#include "particles/Particle_TestSupport.h"

#include "gfx/GR_Batch.h"
#include "gfx/GR_Display.h"
#include "gfx/GR_Frame.h"
#include "gfx/GR_GPUState.h"
#include "gfx/GR_PageItem.h"
#include "gfx/GR_TPage.h"
#include "gfx/GR_Texture.h"
#include "gfx/GR_Transform.h"
#include "gfx/Image_Table.h"
#include "gfx/device/recording/Recording_Device.h"
#include "particles/Particle_Draw.h"
#include "resources/Sprite_Draw.h"
#include "resources/Sprite_Main.h"
#include "support/Chunk_Input_Fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Runs the real batch and texture code on a device that records its draws, so the tests can check
// vertices, textures and render states. The steps in SetUp build on one another: display, device,
// built-in images, then the shape textures.
class DrawTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        // The display state is global, so it is put back to its defaults before the device is
        // created.
        g_Display = SDisplayState{};
        GR_Batch_SetMethod(kBatchMethodShared);
        ASSERT_TRUE(GR_D3D_Init(nullptr, 64, 64, 0, true));
        // The cast gives null when the display was set up with another kind of device, and the
        // next line then stops the test before the record is used.
        device_ = dynamic_cast<gfx::RecordingDevice*>(g_Display.device);
        ASSERT_NE(device_, nullptr);
        ASSERT_TRUE(GR_BuiltinImages_Set(GR_BuiltinImages_Table, GR_BuiltinImages_TableSize));
        ParticleShapes_CreateTextures();
        for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape)
            ASSERT_NE(ParticleShapes_Texture(shape), nullptr);
        g_GRTransform.depth = 0;
        // Anything still waiting in the batch is sent first and then dropped with the record. In
        // the other order, leftovers from the setup could turn up in a test's first draw.
        GR_Batch_Flush();
        device_->ClearRecord();
    }
    void TearDown() override {
        // Waiting vertices are flushed while the textures and the device still exist. Particles,
        // images, sprites and textures are then released, and the display is shut down after them.
        GR_Batch_Flush();
        Particle_FreeAll();
        EmbeddedImage_Clear();
        Sprite_FreeAll();
        GR_Texture_FreeAll();
        GR_Shutdown();
        ParticleTest::TearDown();
    }
    // The 24-byte vertices drawn since the last call, in order.
    std::vector<GR_QuadVertex> Drawn() {
        // Quads wait in the batch until a flush, so reading the record without one would miss the
        // latest. The record is read but not emptied, so a test that draws several times calls
        // ClearRecord in between.
        GR_Batch_Flush();
        std::vector<GR_QuadVertex> vertices;
        for (const gfx::RecordedDraw& draw : device_->Draws()) {
            const size_t count = draw.vertices.size() / sizeof(GR_QuadVertex);
            const size_t first = vertices.size();
            vertices.resize(first + count);
            // The record holds raw bytes. Copying them into real vertices avoids reading them
            // through a pointer of another type.
            std::memcpy(vertices.data() + first, draw.vertices.data(), count * sizeof(GR_QuadVertex));
        }
        return vertices;
    }
    // Gives the device's own list and not a copy, so what a test sees through it changes with
    // later draws or a cleared record.
    const std::vector<gfx::RecordedDraw>& Draws() {
        GR_Batch_Flush();
        return device_->Draws();
    }
    // One particle of a type at a position, with its drawn fields set directly.
    static Particle& Add(int32_t system, int32_t type, float x, float y) {
        // The reference points into the particle array and lasts until that array grows. The first
        // creation reserves 100 slots, so tests that add a handful of particles may keep several
        // references at once.
        ParticleSystem_CreateParticles(system, x, y, type, 1);
        return ParticleSystem_Get(system)->particles.back();
    }
    static int32_t ShapeType(int32_t shape) {
        const int32_t type = ParticleType_Create();
        ParticleType_SetShape(type, shape);
        return type;
    }
    gfx::RecordingDevice* device_ = nullptr;
};

// Render states are stored as an array indexed by the enum, so the value is the one in force when
// that draw was made.
uint32_t DestinationBlend(const gfx::RecordedDraw& draw) {
    return draw.renderStates[static_cast<int>(gfx::RenderState::DestinationBlend)];
}

// Golden vertices of a small system: an unturned square, a turned and stretched disk at a
// negative position, and an angle too small to turn; the system's offset is added first.
TEST_F(DrawTest, ShapeParticlesBecomeQuadsOfSixVertices) {
    // The quads are 64 pixels wide at size 1, so the first square, based at (10, 20), spans
    // -22..42 and -12..52. Its position is truncated after the offset is added: -89.3 + 100 = 10.7
    // becomes 10.
    const int32_t system = NewSystem();
    ParticleSystem_SetPosition(system, 100, 0);
    const int32_t square = ShapeType(PT_SHAPE_SQUARE);
    const int32_t disk = ShapeType(PT_SHAPE_DISK);
    ParticleType_SetScale(disk, 2, 1);
    Particle& a = Add(system, square, -89.3f, 20.8f); // drawn at (10.7, 20.8): corner base (10, 20)
    // Particle colours hold red in the low byte and vertex colours hold it above green and blue,
    // so 0x0000FF comes out as 0xFFFF0000.
    a.colour = 0x0000FF;
    Particle& b = Add(system, disk, -105.5f, 3.9f); // (-5.5, 3.9): truncated toward zero to (-5, 3)
    b.size = 0.5f;
    b.angle = 90;
    b.colour = 0x00FF00;
    // Alpha is truncated to a byte: 0.5 x 255 = 127.5 becomes 0x7F.
    b.alpha = 0.5f;
    Particle& c = Add(system, square, -50, -50);
    // The angle is small enough to count as no turn, so the corners stay on whole pixels. The
    // alpha of 1.2 is held at 1 and gives 0xFF instead of running over into another byte.
    c.angle = 0.00005f;
    c.alpha = 1.2f;
    // The depth of the current transform becomes the z of the vertices. It is not taken from the
    // system's own depth.
    g_GRTransform.depth = 7;
    ParticleSystem_Draw(system);
    const std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 18u);
    // A quad is two triangles, in the order top-left, top-right, bottom-right, then bottom-right,
    // bottom-left, top-left. The texture corners keep that order when the quad is turned.
    const GR_QuadVertex expected[18] = {
        {-22, -12, 7, 0xFFFF0000u, 0, 0},
        {42, -12, 7, 0xFFFF0000u, 1, 0},
        {42, 52, 7, 0xFFFF0000u, 1, 1},
        {42, 52, 7, 0xFFFF0000u, 1, 1},
        {-22, 52, 7, 0xFFFF0000u, 0, 1},
        {-22, -12, 7, 0xFFFF0000u, 0, 0},
        // Half-sized and stretched to 64 x 32, turned a quarter anticlockwise: top-left (-32, -16)
        // goes to (-16, +32) about the centre.
        {-21, 35, 7, 0x7F00FF00u, 0, 0},
        {-21, -29, 7, 0x7F00FF00u, 1, 0},
        {11, -29, 7, 0x7F00FF00u, 1, 1},
        {11, -29, 7, 0x7F00FF00u, 1, 1},
        {11, 35, 7, 0x7F00FF00u, 0, 1},
        {-21, 35, 7, 0x7F00FF00u, 0, 0},
        {18, -82, 7, 0xFFFFFFFFu, 0, 0},
        {82, -82, 7, 0xFFFFFFFFu, 1, 0},
        {82, -18, 7, 0xFFFFFFFFu, 1, 1},
        {82, -18, 7, 0xFFFFFFFFu, 1, 1},
        {18, -18, 7, 0xFFFFFFFFu, 0, 1},
        {18, -82, 7, 0xFFFFFFFFu, 0, 0},
    };
    for (size_t i = 0; i < 18; ++i) {
        // Turned corners pass through sine and cosine, so positions get a small tolerance. Depth,
        // colour and texture coordinates are compared exactly.
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-4) << i;
        EXPECT_EQ(v[i].z, expected[i].z) << i;
        EXPECT_EQ(v[i].colour, expected[i].colour) << i;
        EXPECT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
    }
    // One draw per shape texture: square, disk, square.
    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_EQ(Draws()[0].texture, ParticleShapes_Texture(PT_SHAPE_SQUARE)->texture);
    EXPECT_EQ(Draws()[1].texture, ParticleShapes_Texture(PT_SHAPE_DISK)->texture);
}

// 50 particles of 6 vertices make 300. They share a texture and a blend mode, so nothing splits
// the batch.
TEST_F(DrawTest, ParticlesOfOneShapeShareOneDrawCall) {
    const int32_t system = NewSystem();
    const int32_t type = ShapeType(PT_SHAPE_FLARE);
    ParticleSystem_CreateParticles(system, 10, 10, type, 50);
    ParticleSystem_Draw(system);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].vertexCount, 300);
}

// The negative alpha is held at 0 and the quad is still sent. The white of the vertex is
// untouched, so the value did not wrap into the colour.
TEST_F(DrawTest, NegativeAlphaDrawsTransparent) {
    const int32_t system = NewSystem();
    Add(system, ShapeType(PT_SHAPE_PIXEL), 0, 0).alpha = -0.1f;
    ParticleSystem_Draw(system);
    EXPECT_EQ(Drawn().at(0).colour, 0x00FFFFFFu);
}

// The newer particle at x = 100 comes first with its left edge at 100 - 32 = 68, followed by the
// older one at -32.
TEST_F(DrawTest, OldToNewOffDrawsTheNewestFirst) {
    const int32_t system = NewSystem();
    const int32_t type = ShapeType(PT_SHAPE_PIXEL);
    Add(system, type, 0, 0);
    Add(system, type, 100, 0);
    ParticleSystem_SetDrawOrder(system, false);
    ParticleSystem_Draw(system);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 68.0f);
    EXPECT_EQ(v[6].x, -32.0f);
}

// The order normal, additive, additive, normal gives three draws of 6, 12 and 6 vertices, because
// a change of blending ends a batch. Grouping the particles by blend mode would save a draw but
// change the drawing order.
TEST_F(DrawTest, BlendingSwitchesBetweenNeighboursAndEndsNormal) {
    const int32_t system = NewSystem();
    const int32_t normal = ShapeType(PT_SHAPE_PIXEL), additive = ShapeType(PT_SHAPE_PIXEL);
    ParticleType_SetBlend(additive, true);
    for (int32_t type : {normal, additive, additive, normal}) Add(system, type, 0, 0);
    ParticleSystem_Draw(system);
    const std::vector<gfx::RecordedDraw>& draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].vertexCount, 6);
    EXPECT_EQ(draws[1].vertexCount, 12);
    EXPECT_EQ(draws[0].renderStates[static_cast<int>(gfx::RenderState::DestinationBlend)],
              6u);                             // 1 - source alpha
    EXPECT_EQ(DestinationBlend(draws[1]), 2u); // one
    EXPECT_EQ(DestinationBlend(draws[2]), 6u);
    // An additive last particle still leaves normal blending behind.
    ParticleSystem_ClearParticles(system);
    Add(system, additive, 0, 0);
    ParticleSystem_Draw(system);
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), 6);
}

TEST_F(DrawTest, AnEmptySystemDrawsNothingAndLeavesNormalBlending) {
    const int32_t system = NewSystem();
    // Another blend mode is set beforehand, so the last check proves that normal blending is set
    // even when there is no particle to draw.
    GR_SetBlendMode(1);
    ParticleSystem_Draw(system);
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(g_GPUState.GetRenderState(kGPUDestBlend), 6);
}

// A particle that cannot be drawn is passed over; the rest of its system is still drawn.
TEST_F(DrawTest, ParticlesThatCannotBeDrawnAreSkippedAlone) {
    // Six particles are added and two are drawn, the first and the last. The others each fail for
    // a different reason: no life left, an unknown shape, a sprite without frames, and a type that
    // no longer exists.
    const int32_t system = NewSystem();
    const int32_t good = ShapeType(PT_SHAPE_PIXEL);
    const int32_t badShape = ShapeType(99);
    const int32_t noFrames = ShapeType(PT_SHAPE_PIXEL);
    const int32_t sprite = Sprite_AddEmpty(); // a sprite without frames
    // The sprite exists but has no frames, and the particle is skipped although its type also has
    // a usable shape. Falling back to the shape is kept for a sprite id that names nothing.
    ParticleType_SetSprite(noFrames, sprite, true, false, false);
    const int32_t gone = ShapeType(PT_SHAPE_PIXEL);
    Add(system, good, 0, 0);
    Add(system, good, 0, 0).life = 0;
    Add(system, badShape, 0, 0);
    Add(system, noFrames, 0, 0);
    Add(system, gone, 0, 0);
    // The particle was born before its type went away and stays in the system, so drawing has to
    // look the type up again and cope with a miss.
    ParticleType_Destroy(gone);
    Add(system, good, 100, 0);
    ParticleSystem_Draw(system);
    std::vector<GR_QuadVertex> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[6].x, 68.0f);
}

TEST_F(DrawTest, ASpriteThatNamesNothingFallsBackToTheShape) {
    const int32_t system = NewSystem();
    const int32_t type = ShapeType(PT_SHAPE_STAR);
    ParticleType_SetSprite(type, 12345, true, false, false);
    Add(system, type, 0, 0);
    ParticleSystem_Draw(system);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].texture, ParticleShapes_Texture(PT_SHAPE_STAR)->texture);
}

// The orientation wiggle with seed 0 turns the drawing by -8, 0 and +8 degrees at ages 0, 4 and 8;
// relative orientation adds the direction.
TEST_F(DrawTest, TheDrawnAngleWigglesAndMayFollowTheDirection) {
    // The last case has a direction of 30 at age 4, where the wiggle is 0, so the whole drawn
    // angle comes from the direction.
    const int32_t system = NewSystem();
    const int32_t type = ShapeType(PT_SHAPE_LINE);
    ParticleType_SetOrientation(type, 0, 0, 0, 8, false);
    Particle& p = Add(system, type, 0, 0);
    const struct {
        int32_t age;
        bool relative;
        float direction;
        float angle;
    } cases[] = {{0, false, 0, -8}, {4, false, 0, 0}, {8, false, 0, 8}, {4, true, 30, 30}};
    for (const auto& c : cases) {
        p.age = c.age;
        p.direction = c.direction;
        // The flag is written straight to the type, which leaves the wiggle of 8 as it was set up.
        ParticleType_Get(type)->orientationRelative = c.relative;
        device_->ClearRecord();
        ParticleSystem_Draw(system);
        const std::vector<GR_QuadVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        // The top-right corner (32, -32) turned anticlockwise by the angle.
        const double r = c.angle * 3.14159265358979 / 180.0;
        // With y pointing down, an anticlockwise turn by r takes (x, y) to (x cos r + y sin r, y
        // cos r - x sin r). The corner (32, -32) put into that gives the two expressions here.
        EXPECT_NEAR(v[1].x, 32 * std::cos(r) - 32 * std::sin(r), 1e-3) << c.age;
        EXPECT_NEAR(v[1].y, -32 * std::sin(r) - 32 * std::cos(r), 1e-3) << c.age;
    }
}

TEST_F(DrawTest, TheSizeWiggleScalesTheQuad) {
    const int32_t system = NewSystem();
    const int32_t type = ShapeType(PT_SHAPE_SQUARE);
    ParticleType_SetSize(type, 1, 1, 0, 0.5f);
    Particle& p = Add(system, type, 0, 0);
    p.age = 8; // (seed 0 + 8) mod 16: the top of the wave, size 1.5
    ParticleSystem_Draw(system);
    // The quad is centred on the particle, so its right edge lies at half of 64 x 1.5, which is
    // 48.
    EXPECT_FLOAT_EQ(Drawn().at(1).x, 48.0f);
}

// Adds a sprite with five frames to the drawing fixture. The frames lie next to each other on one
// page, so the horizontal texture coordinate of a quad tells which frame was drawn.
class SpriteParticleTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        page_ = GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
        ASSERT_TRUE(GR_Texture_Exists(page_));
        // Five 8 x 8 frames side by side at the top of the page.
        for (int16_t i = 0; i < 5; ++i)
            entries_[i] = TPageEntry{int16_t(i * 8), 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page_)};
        sprite_ = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Data(sprite_);
        sprite->width = 8;
        sprite->height = 8;
        sprite->frame_count = 5;
        // The sprite is given pointers to the fixture's own entries, and their number has to agree
        // with the frame count set just before.
        sprite->page_entries = {&entries_[0], &entries_[1], &entries_[2], &entries_[3], &entries_[4]};
        // Culling is switched off so that the sprite's place on the view cannot decide whether a
        // quad is recorded. The setting outlives the sprite, so TearDown turns it back on.
        Sprite_SetNoCulling(true);
    }
    void TearDown() override {
        // The page entries belong to the fixture, so the sprite gives up its pointers before the
        // base teardown frees the sprites.
        Sprite_Data(sprite_)->page_entries.clear();
        Sprite_SetNoCulling(false);
        DrawTest::TearDown();
    }
    // The frame a particle of that age shows.
    int32_t FrameShown(int32_t system, int32_t age) {
        // The age is set directly instead of running updates, so the particle neither ages nor
        // dies between checks. The record is cleared so that a single frame is read.
        ParticleSystem_Get(system)->particles[0].age = age;
        device_->ClearRecord();
        ParticleSystem_Draw(system);
        const std::vector<GR_QuadVertex> v = Drawn();
        if (v.size() != 6) return -1;
        // A frame starts at u = frame x 8 / 64, so u = 0.25 means frame 2. Rounding takes up the
        // float error, and a result of -1 means that something other than one quad was drawn.
        return static_cast<int32_t>(std::lround(v[0].u * 64 / 8));
    }
    int32_t page_ = -1;
    TPageEntry entries_[5]{};
    int32_t sprite_ = -1;
};

TEST_F(SpriteParticleTest, FramesFollowTheAgeWithOrWithoutStretching) {
    const int32_t system = NewSystem(), type = NewType();
    ParticleType_SetLife(type, 10, 10);
    ParticleType_SetSprite(type, sprite_, true, true, false);
    ParticleSystem_CreateParticles(system, 20, 20, type, 1);
    // Stretching spreads the 5 frames over the life of 10, so the frame is age x 5 / 10 truncated:
    // ages 0 to 4 give 0, 0.5, 1, 1.5 and 2 before the cut.
    const int32_t stretched[5] = {0, 0, 1, 1, 2};
    for (int32_t age = 0; age < 5; ++age) EXPECT_EQ(FrameShown(system, age), stretched[age]) << age;

    ParticleType_SetSprite(type, sprite_, true, false, false);
    EXPECT_EQ(FrameShown(system, 7), 2); // frame offset + age, modulo 5
    ParticleType_SetSprite(type, sprite_, false, false, false);
    // Without animation the age no longer counts and the frame offset alone decides, here 0. The
    // offset is also reduced by the frame count: 9999 modulo 5 is 4.
    EXPECT_EQ(FrameShown(system, 7), 0);
    ParticleSystem_Get(system)->particles[0].frameOffset = 9999;
    EXPECT_EQ(FrameShown(system, 7), 4);
    ParticleType_SetSprite(type, sprite_, true, false, true);
    // The sum 1000009999 still fits in 32 bits and gives frame 4. An age far beyond the life of 10
    // does not stop the drawing.
    EXPECT_EQ(FrameShown(system, 1000000000), (9999 + 1000000000) % 5);
}

// A game file's embedded image whose name contains a shape's name replaces that shape.
TEST_F(DrawTest, AnEmbeddedImageReplacesItsShape) {
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
    const int32_t page =
        GR_Texture_CreateFromPixels(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
    // Chunk: version 1, one image {name offset 16, entry offset 40}; the name; the entry.
    std::vector<uint8_t> image(64, 0);
    const uint32_t header[4] = {1, 1, 16, 40};
    // The offsets in the header are counted from the start of the buffer. The name with its ending
    // zero takes bytes 16 to 32, so it ends before the entry at 40.
    std::memcpy(image.data(), header, sizeof header);
    std::strcpy(reinterpret_cast<char*>(image.data() + 16), "my_pt_shape_disk");
    const TPageEntry entry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(page)};
    std::memcpy(image.data() + 40, &entry, sizeof entry);
    std::string error;
    ASSERT_TRUE(EmbeddedImage_Load(Chunk_InputOver(image, "EMBI", 0, 16), &error)) << error;
    // Shapes are matched with the embedded images at this call, so it has to come after the images
    // are loaded. The ring has no matching name, its image stays null, and its built-in texture is
    // used.
    ParticleShapes_Load();
    ASSERT_NE(ParticleShapes_Image(PT_SHAPE_DISK), nullptr);
    EXPECT_EQ(ParticleShapes_Image(PT_SHAPE_RING), nullptr);

    const int32_t system = NewSystem();
    Add(system, ShapeType(PT_SHAPE_DISK), 40, 40);
    Add(system, ShapeType(PT_SHAPE_RING), 40, 40);
    ParticleSystem_Draw(system);
    const std::vector<gfx::RecordedDraw>& draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, GR_Texture_Get(page)->texture);
    EXPECT_EQ(draws[1].texture, ParticleShapes_Texture(PT_SHAPE_RING)->texture);
}

// --- depth queries and the merge ---------------------------------------------------------------------

int32_t SystemAt(float depth, float x, int32_t type) {
    // Makes a system with one particle whose x serves as its mark, so a test can tell from the
    // vertices which systems were drawn.
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(system, depth);
    ParticleSystem_CreateParticles(system, x, 0, type, 1);
    return system;
}

// With no system that is drawn automatically, the largest depth is a very low value instead of an
// error. The hidden system at 500 is deeper than the others and would win the first query if it
// were counted.
TEST_F(DrawTest, DepthQueriesSeeOnlyAutomaticallyDrawnSystems) {
    EXPECT_EQ(ParticleSystem_MaxDepth(), -1e9f);
    const int32_t type = ShapeType(PT_SHAPE_PIXEL);
    const int32_t hidden = SystemAt(500, 0, type);
    ParticleSystem_SetAutomaticDraw(hidden, false);
    EXPECT_EQ(ParticleSystem_MaxDepth(), PARTICLE_NO_DEPTH);
    SystemAt(10, 0, type);
    SystemAt(10.005f, 100, type);
    EXPECT_EQ(ParticleSystem_MaxDepth(), 10.005f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10.005f), 10.0f);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10), PARTICLE_NO_DEPTH); // 10.005 is not below 10
    ParticleSystem_DrawAtDepth(10);                                  // within 0.01: both
    EXPECT_EQ(Drawn().size(), 12u);
    device_->ClearRecord();
    // This system is within 0.01 of the one at 10 but not of the one at 10.005, so the draw at
    // 9.995 takes two systems again, though not the same two as before.
    SystemAt(9.995f, 200, type);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10), 9.995f);
    ParticleSystem_DrawAtDepth(9.995f);
    EXPECT_EQ(Drawn().size(), 12u); // 10 and 9.995, never the hidden one
}

// Instances at 100, 50, 20 and -100 with systems at 50, 0 and -50: a system is drawn before the
// first instance it is deeper than; an instance of equal depth goes first.
TEST_F(DrawTest, TheDepthMergeDrawsSystemsBeforeShallowerInstances) {
    // The systems are created out of depth order, so the merge has to sort them itself. Their x
    // values mark them: 1000 is at depth 50, 2000 at 0 and 3000 at -50.
    const int32_t type = ShapeType(PT_SHAPE_PIXEL);
    SystemAt(0, 2000, type);
    SystemAt(50, 1000, type);
    SystemAt(-50, 3000, type);
    // One merge object serves the whole pass and remembers which systems it has already drawn. The
    // instances are therefore passed from the deepest to the shallowest.
    ParticleDepthMerge merge;
    std::vector<float> drawn;
    auto collect = [&] { // the centre of every quad drawn
        const std::vector<GR_QuadVertex> v = Drawn();
        // The first vertex of a quad is its left edge, 32 pixels from the centre, so adding 32
        // gives back the x of the particle. Clearing the record afterwards keeps a quad from being
        // collected twice.
        for (size_t i = 0; i < v.size(); i += 6) drawn.push_back(v[i].x + 32);
        device_->ClearRecord();
    };
    std::vector<std::vector<float>> afterInstance;
    for (float instance : {100.0f, 50.0f, 20.0f, -100.0f}) {
        // Before the instance at 20 the system at 50 is drawn, and before the one at -100 those at
        // 0 and -50 follow. The list is saved after each step, so the checks see what had been
        // drawn by then.
        merge.DrawDeeperThan(instance);
        collect();
        afterInstance.push_back(drawn);
    }
    // All three systems were deeper than the last instance, so nothing is left to draw. The list
    // stays the same, and the merge reports that it is exhausted.
    merge.DrawRest();
    collect();
    EXPECT_TRUE(merge.Exhausted());
    EXPECT_EQ(afterInstance[1], std::vector<float>{}); // nothing before the instance at 50
    EXPECT_EQ(afterInstance[2], std::vector<float>{1000});
    EXPECT_EQ(afterInstance[3], (std::vector<float>{1000, 2000, 3000}));
    EXPECT_EQ(drawn, (std::vector<float>{1000, 2000, 3000}));
}

} // namespace
