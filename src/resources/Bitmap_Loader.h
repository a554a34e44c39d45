// BitmapLoader: hands one decoded image out as frames of new TBitmap objects.
#pragma once

#include <cstdint>

class TBitmap;

// Slot order fixed: destructor, IsAnimated, GetFrameCount, GetFrame.
class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() const = 0;
    virtual int GetFrameCount() const = 0;
    // A new TBitmap owning its own copy of frame n (the caller deletes it), or null when n is
    // outside the frames.
    virtual TBitmap* GetFrame(int n) const = 0;
};

class BitmapLoader final : public IBitmapLoader {
public:
    BitmapLoader() = default;
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsAnimated() const override { return false; }
    int GetFrameCount() const override { return m_frameCount; }
    TBitmap* GetFrame(int n) const override;

private:
    friend BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int width, int height);

    uint8_t* m_block = nullptr; // header made in memory, then the 32-bit rows
    int m_blockSize = 0;
    int m_frameCount = 0;
    [[maybe_unused]] int m_reserved0 = 0;
    [[maybe_unused]] int m_reserved1 = 1;
};

// A loader holding a copy of width x height pixels (32-bit words); null when the size is not
// allowed or memory runs out.
BitmapLoader* BitmapLoader_Create(const uint32_t* pixels, int width, int height);
