// The top-level windows of an X server as the server has them, watched while another program
// runs: every place, size and name a mapped window takes is kept, in the order the server
// reports them. A test hands the watch's connection to the wait for the program
// (runner_process::RunRunnerWatched), which lets it read the server's news as it comes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

// One state of a mapped top-level window: its place on the screen, its size and its name.
struct XWindowShape {
    uint64_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string name{};
    bool operator==(const XWindowShape& other) const = default;
};

std::string Describe(const XWindowShape& shape);

class XWindowWatch {
public:
    // Connects to `display` and watches the windows of its root from now on; Open() tells
    // whether the connection was made.
    explicit XWindowWatch(const std::string& display);
    ~XWindowWatch();
    XWindowWatch(const XWindowWatch&) = delete;
    XWindowWatch& operator=(const XWindowWatch&) = delete;

    bool Open() const;
    // The connection's file descriptor: readable when the server has news (-1 when not open).
    int Descriptor() const;
    // Takes in every event the server has sent.
    void Read();
    int ScreenWidth() const;
    int ScreenHeight() const;
    // The states of the mapped top-level windows (those the window system places: not
    // override-redirect), each change once, in order.
    const std::vector<XWindowShape>& Shapes() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace test_support
