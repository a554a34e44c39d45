#include "load/Game_PageDecode.h"

#include "gamefile/Chunk_Readers.h"
#include "gfx/GR_ImageDecode.h"
#include "gfx/GR_Texture.h"
#include "gfx/Gfx_Hooks.h"
#include "gfx/device/Pixel_Block.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

enum class PageDecodeState { Queued, Decoding, Done, Taken, Gone };

struct PageDecodeJob {
    std::vector<uint8_t> png; // the page's bytes up to the end of its IEND chunk
    int64_t maxPixels = 0;    // the image size limit the decoding ran under
    PageDecodeState state = PageDecodeState::Queued;
    bool byWorker = false;     // holds one of the workers' slots while its pixels are kept
    bool dropWhenDone = false; // dropped while a worker decoded it
    bool known = false;        // the header was read and the pixels had memory
    bool decoded = false;
    int32_t width = 0, height = 0;
    gfx::PixelBlock pixels;
};

// Decoded pages wait for the loader; a worker starts a page only while fewer than `slots` of its
// results wait, so the pages held at once stay a few whatever their number.
struct PageDecodeWork {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<PageDecodeJob>> jobs;
    std::vector<std::thread> workers;
    size_t next = 0;
    int slots = 0;
    bool stop = false;
    int taken = 0;

    ~PageDecodeWork() { Finish(); }

    void Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            if (Gfx_Hooks().texturePixelsAhead.find == PageDecode_Find) {
                GfxHooks gfx = Gfx_Hooks();
                gfx.texturePixelsAhead = {};
                Gfx_SetHooks(gfx);
            }
        }
        changed.notify_all();
        for (std::thread& worker : workers) worker.join();
        workers.clear();
        jobs.clear();
        next = 0;
        slots = 0;
        stop = false;
    }
};

PageDecodeWork s_pageDecode;

uint32_t PageDecode_BigEndian(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// The length of the PNG at `data` up to the end of its IEND chunk, within `limit`; 0 when its
// chunks do not lead there. Decoding reads nothing past that chunk.
size_t PageDecode_PngExtent(const uint8_t* data, size_t limit) {
    if (!GR_IsPNG(data, limit)) return 0;
    size_t at = 8;
    while (limit - at >= 12) {
        const uint32_t length = PageDecode_BigEndian(data + at);
        if (length > 0x7FFFFFFFu || length > limit - at - 12) return 0;
        const bool last = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (last) return at;
    }
    return 0;
}

// Decodes as the texture layer would. A page whose header does not read or whose pixels get no
// memory stays unknown: the loader decodes it itself and meets the failure there.
void PageDecode_Run(PageDecodeJob& job) {
    SDecodedImage info;
    if (!GR_ReadImageInfo(job.png.data(), job.png.size(), &info)) return;
    const size_t pitch = size_t(info.width) * 4u;
    uint8_t* bits = job.pixels.Allocate(pitch * size_t(info.height));
    if (bits == nullptr) return;
    job.known = true;
    job.width = info.width;
    job.height = info.height;
    job.decoded = GR_PNG_ReadInto(job.png.data(), job.png.size(), info.width, info.height, bits, pitch);
    if (!job.decoded) job.pixels.Free();
}

// A job's pixels go; a worker's slot comes back. The lock is held.
void PageDecode_Drop(PageDecodeWork& work, PageDecodeJob& job) {
    job.pixels.Free();
    job.png.clear();
    job.png.shrink_to_fit();
    job.state = PageDecodeState::Gone;
    if (job.byWorker) {
        job.byWorker = false;
        ++work.slots;
        work.changed.notify_all();
    }
}

void PageDecode_Worker(PageDecodeWork& work) {
    std::unique_lock<std::mutex> lock(work.mutex);
    for (;;) {
        work.changed.wait(lock, [&work] { return work.stop || work.next >= work.jobs.size() || work.slots > 0; });
        if (work.stop || work.next >= work.jobs.size()) return;
        PageDecodeJob& job = *work.jobs[work.next++];
        if (job.state != PageDecodeState::Queued) continue;
        job.state = PageDecodeState::Decoding;
        job.byWorker = true;
        --work.slots;
        lock.unlock();
        PageDecode_Run(job);
        lock.lock();
        job.state = PageDecodeState::Done;
        if (job.dropWhenDone) PageDecode_Drop(work, job);
        work.changed.notify_all();
    }
}

bool PageDecode_Matches(const PageDecodeJob& job, const uint8_t* data, size_t size) {
    return job.png.size() <= size && std::memcmp(job.png.data(), data, job.png.size()) == 0 &&
           job.maxPixels == Image_GetMaxPixels();
}

} // namespace

void PageDecode_Start(const GameData& data, const ChunkRange& chunk) {
    PageDecode_Finish();
    s_pageDecode.taken = 0;
    // A damaged list decodes nothing ahead: the second pass refuses it (Texture_LoadPages).
    const GameImage body = data.Image().Part(chunk.offset, chunk.length);
    std::vector<uint32_t> records;
    if (!body.List(&records, nullptr)) return;
    const bool version2 = data.has_header && data.header.Version2Mode();
    PageDecodeWork& work = s_pageDecode;
    // Pages over the same bytes are one texture (Texture_LoadPages): one job decodes them.
    std::unordered_set<uint32_t> queued;
    for (uint32_t at : records) {
        uint32_t offset = 0;
        if (at == 0 || !body.Contains(at, version2 ? 12 : 8) || !body.U32(at + (version2 ? 8ull : 4ull), &offset) ||
            offset == 0 || offset >= data.size || !queued.insert(offset).second)
            continue;
        const size_t limit = std::min<uint64_t>(chunk.length, data.size - offset);
        const size_t extent = PageDecode_PngExtent(data.image + offset, limit);
        if (extent == 0) continue;
        auto job = std::make_unique<PageDecodeJob>();
        job->png.assign(data.image + offset, data.image + offset + extent);
        job->maxPixels = Image_GetMaxPixels();
        work.jobs.push_back(std::move(job));
    }
    if (work.jobs.empty()) return;
    GfxHooks gfx = Gfx_Hooks();
    gfx.texturePixelsAhead = {PageDecode_Find, PageDecode_Release};
    Gfx_SetHooks(gfx);
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const size_t workers = std::min<size_t>({work.jobs.size(), cores - 1, 4});
    work.slots = static_cast<int>(workers);
    for (size_t i = 0; i < workers; ++i) work.workers.emplace_back(PageDecode_Worker, std::ref(work));
}

void PageDecode_Finish() {
    s_pageDecode.Finish();
}

bool PageDecode_LoadPages(const ChunkInput& input, std::string* error) {
    struct FinishDecoding {
        ~FinishDecoding() { PageDecode_Finish(); }
    } finish;
    return Texture_LoadPages(input, error);
}

bool PageDecode_Find(const uint8_t* data, size_t size, int32_t width, int32_t height, const uint8_t** bits) {
    PageDecodeWork& work = s_pageDecode;
    std::unique_lock<std::mutex> lock(work.mutex);
    size_t found = work.jobs.size();
    for (size_t i = 0; i < work.jobs.size() && found == work.jobs.size(); ++i) {
        const PageDecodeJob& job = *work.jobs[i];
        if (job.state != PageDecodeState::Taken && job.state != PageDecodeState::Gone &&
            PageDecode_Matches(job, data, size))
            found = i;
    }
    if (found == work.jobs.size()) return false;
    // The loader asks for the pages in order: the ones before this one are not coming.
    for (size_t i = 0; i < found; ++i) {
        PageDecodeJob& earlier = *work.jobs[i];
        if (earlier.state == PageDecodeState::Queued || earlier.state == PageDecodeState::Done)
            PageDecode_Drop(work, earlier);
        else if (earlier.state == PageDecodeState::Decoding)
            earlier.dropWhenDone = true;
    }
    PageDecodeJob& job = *work.jobs[found];
    if (job.state == PageDecodeState::Queued) {
        // Not started yet: decoded here rather than waited for.
        job.state = PageDecodeState::Decoding;
        lock.unlock();
        PageDecode_Run(job);
        lock.lock();
        job.state = PageDecodeState::Done;
    }
    work.changed.wait(lock, [&job] { return job.state == PageDecodeState::Done; });
    if (!job.known || job.width != width || job.height != height) {
        PageDecode_Drop(work, job);
        return false;
    }
    ++work.taken;
    *bits = job.decoded ? job.pixels.Bits() : nullptr;
    if (job.decoded)
        job.state = PageDecodeState::Taken;
    else
        PageDecode_Drop(work, job);
    return true;
}

void PageDecode_Release(const uint8_t* bits) {
    PageDecodeWork& work = s_pageDecode;
    std::lock_guard<std::mutex> lock(work.mutex);
    for (const std::unique_ptr<PageDecodeJob>& job : work.jobs) {
        if (job->state == PageDecodeState::Taken && job->pixels.Bits() == bits) {
            PageDecode_Drop(work, *job);
            return;
        }
    }
}

int PageDecode_QueuedCount() {
    std::lock_guard<std::mutex> lock(s_pageDecode.mutex);
    return static_cast<int>(s_pageDecode.jobs.size());
}

int PageDecode_TakenCount() {
    std::lock_guard<std::mutex> lock(s_pageDecode.mutex);
    return s_pageDecode.taken;
}
