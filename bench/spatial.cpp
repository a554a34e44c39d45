// The spatial index with 3000 bullet-sized boxes in a 640 x 480 room: the cost of a box query,
// a segment query, and moving one entry (remove under its old box, file under the new one),
// against a walk over the whole list.
#include "world/Spatial_RTree.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The tree and the plain list hold the same boxes, because each benchmark builds its own Field and
// files every box in both. Queries take their areas from Probe, so tree and list answer the same
// sequence of questions. Hits are counted through Count and a context pointer in the tree, and by
// a direct overlap test in the list.
constexpr int kBoxes = 3000;

// The id filed in the tree is the position in boxes, so entry i must stay under boxes[i]. Code
// that changes a box has to refile it, or the two disagree.
struct Field {
    std::vector<Spatial_Rect> boxes;
    RTree<int32_t> tree;

    Field() {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int32_t> x(0, 639), y(0, 479), size(4, 16);
        for (int32_t i = 0; i < kBoxes; ++i) {
            const int32_t left = x(rng), top = y(rng);
            boxes.push_back(Spatial_Rect{left, top, left + size(rng), top + size(rng)});
            tree.Insert(boxes.back(), i);
        }
    }
};

bool Count(int32_t, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

// Steps a 20 x 20 area over the room without random numbers. For i = 20 it gives left 740 % 620 =
// 120 and top 1060 % 460 = 140. The right edge reaches at most 639 and the bottom 479.
Spatial_Rect Probe(int i) {
    const int32_t left = (i * 37) % 620, top = (i * 53) % 460;
    return Spatial_Rect{left, top, left + 20, top + 20};
}

} // namespace

static void BM_TreeBoxQuery(benchmark::State& state) {
    Field field;
    int i = 0;
    for (auto _ : state) {
        int hits = 0;
        benchmark::DoNotOptimize(field.tree.Search(Probe(i++), Count, &hits));
    }
}
BENCHMARK(BM_TreeBoxQuery);

static void BM_ListBoxQuery(benchmark::State& state) {
    Field field;
    int i = 0;
    for (auto _ : state) {
        const Spatial_Rect probe = Probe(i++);
        int hits = 0;
        for (const Spatial_Rect& box : field.boxes) hits += Spatial_RectOverlap(box, probe) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_ListBoxQuery);

static void BM_TreeSegmentQuery(benchmark::State& state) {
    Field field;
    int i = 0;
    for (auto _ : state) {
        const Spatial_Rect probe = Probe(i++);
        int hits = 0;
        benchmark::DoNotOptimize(
            field.tree.SearchLine(probe.min_x, probe.min_y, probe.max_x + 60, probe.max_y + 15, Count, &hits));
    }
}
BENCHMARK(BM_TreeSegmentQuery);

static void BM_TreeMoveEntry(benchmark::State& state) {
    Field field;
    int i = 0;
    for (auto _ : state) {
        const int32_t index = i % kBoxes;
        // The first 3000 moves go right by 3 and the next 3000 go back, so the field does not
        // drift away however long the run is.
        const int32_t step = (i / kBoxes) % 2 == 0 ? 3 : -3;
        Spatial_Rect& box = field.boxes[static_cast<size_t>(index)];
        // A copy is needed because box is a reference: the entry has to be removed under the
        // bounds it was filed with, not the shifted ones.
        const Spatial_Rect old = box;
        box.min_x += step;
        box.max_x += step;
        field.tree.Remove(old, index, true);
        field.tree.Insert(box, index);
        ++i;
    }
}
BENCHMARK(BM_TreeMoveEntry);
