// Built apart from the other support sources: Xlib's headers define short macros (None, Bool,
// Status, Always) that would break the files batched after it.
#include "support/X_Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>

namespace test_support {
namespace {

// A window can go between an event and the question asked about it: such errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler ends the process on an error, so it is enough that this one returns;
    // Xlib ignores the value.
    return 0;
}

} // namespace

// Track and Handle keep `windows` at the latest known state of each followed window, and Note
// copies from it into `shapes`, the history, which keeps its entries after a window is destroyed.
struct XWindowWatch::State {
    struct Tracked {
        XWindowShape shape;
        bool mapped = false;
        bool placedBySystem = true; // not override-redirect
    };

    Display* display = nullptr;
    Window root = 0;
    // Xlib has one error handler for the whole process, so the one found at the start is kept to
    // be put back.
    XErrorHandler previousHandler = nullptr;
    std::map<Window, Tracked> windows;
    std::vector<XWindowShape> shapes;

    // Empty when the window has no name or is already gone. The bytes are taken as they stand,
    // with no change of encoding, and Xlib's buffer is freed after the copy.
    std::string NameOf(Window window) const {
        XTextProperty property{};
        if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) return {};
        std::string name(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
        return name;
    }

    // Starts following a child of the root: its name changes first, then its present state, so
    // that no change falls between the two.
    void Track(Window window) {
        XSelectInput(display, window, PropertyChangeMask);
        // A window created while the constructor lists the children can be in that list and also
        // have a CreateNotify waiting. Track then runs twice for it: this finds the same entry
        // again, and Note drops an unchanged shape.
        Tracked& tracked = windows[window];
        tracked.shape.window = window;
        XWindowAttributes attributes{};
        // When the window has already gone, a new entry stays unmapped, so Note records nothing
        // for it.
        if (XGetWindowAttributes(display, window, &attributes) != 0) {
            tracked.shape.x = attributes.x;
            tracked.shape.y = attributes.y;
            tracked.shape.width = attributes.width;
            tracked.shape.height = attributes.height;
            tracked.mapped = attributes.map_state != IsUnmapped;
            tracked.placedBySystem = attributes.override_redirect == 0;
        }
        tracked.shape.name = NameOf(window);
        Note(tracked);
    }

    // Compares with the latest shape noted for the same window, looking past those of other
    // windows. A window at x 0 that moves to 5 and back to 0 gives three entries; two reports of x
    // 0 in a row give one.
    void Note(const Tracked& tracked) {
        if (!tracked.mapped || !tracked.placedBySystem) return;
        for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) {
            if (shape->window != tracked.shape.window) continue;
            if (*shape == tracked.shape) return;
            break;
        }
        shapes.push_back(tracked.shape);
    }

    void Handle(const XEvent& event) {
        switch (event.type) {
        case CreateNotify:
            if (event.xcreatewindow.parent == root) Track(event.xcreatewindow.window);
            break;
        case DestroyNotify:
            windows.erase(event.xdestroywindow.window);
            break;
        case ConfigureNotify: {
            auto found = windows.find(event.xconfigure.window);
            if (found == windows.end()) break;
            found->second.shape.x = event.xconfigure.x;
            found->second.shape.y = event.xconfigure.y;
            found->second.shape.width = event.xconfigure.width;
            found->second.shape.height = event.xconfigure.height;
            Note(found->second);
            break;
        }
        case MapNotify:
        case UnmapNotify: {
            const Window window = event.type == MapNotify ? event.xmap.window : event.xunmap.window;
            auto found = windows.find(window);
            if (found == windows.end()) break;
            // An unmapping adds nothing to the history, and a window mapped again just as it was
            // last noted adds nothing either.
            found->second.mapped = event.type == MapNotify;
            Note(found->second);
            break;
        }
        case PropertyNotify: {
            auto found = windows.find(event.xproperty.window);
            if (found == windows.end() || event.xproperty.atom != XA_WM_NAME) break;
            // The event says that the name changed but not to what, so the server is asked. After
            // two quick changes both questions may get the later name.
            found->second.shape.name = NameOf(found->first);
            Note(found->second);
            break;
        }
        default:
            break;
        }
    }
};

std::string Describe(const XWindowShape& shape) {
    return "\"" + shape.name + "\" " + std::to_string(shape.width) + " x " + std::to_string(shape.height) + " at (" +
           std::to_string(shape.x) + ", " + std::to_string(shape.y) + ")";
}

XWindowWatch::XWindowWatch(const std::string& display) : state_(std::make_unique<State>()) {
    state_->display = XOpenDisplay(display.c_str());
    if (state_->display == nullptr) return;
    // Set before the first question about a child window, since that window may already be gone.
    state_->previousHandler = XSetErrorHandler(IgnoreErrors);
    state_->root = DefaultRootWindow(state_->display);
    // Selected before the children are listed, so that a window created in between is reported by
    // an event instead of being missed.
    XSelectInput(state_->display, state_->root, SubstructureNotifyMask);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(state_->display, state_->root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) state_->Track(children[i]);
        if (children != nullptr) XFree(children);
    }
    XFlush(state_->display);
}

XWindowWatch::~XWindowWatch() {
    if (state_->display == nullptr) return;
    // Closing can still bring in errors from earlier requests, so the old handler returns after
    // it.
    XCloseDisplay(state_->display);
    XSetErrorHandler(state_->previousHandler);
}

bool XWindowWatch::Open() const {
    return state_->display != nullptr;
}

int XWindowWatch::Descriptor() const {
    return state_->display != nullptr ? ConnectionNumber(state_->display) : -1;
}

void XWindowWatch::Read() {
    if (state_->display == nullptr) return;
    // XPending does not block, and XNextEvent has an event ready whenever it is called. Handle's
    // own questions to the server can bring more events into Xlib's queue, where the descriptor no
    // longer shows them, so the count is asked again each time.
    while (XPending(state_->display) > 0) {
        XEvent event;
        XNextEvent(state_->display, &event);
        state_->Handle(event);
    }
}

int XWindowWatch::ScreenWidth() const {
    return state_->display != nullptr ? DisplayWidth(state_->display, DefaultScreen(state_->display)) : 0;
}

int XWindowWatch::ScreenHeight() const {
    return state_->display != nullptr ? DisplayHeight(state_->display, DefaultScreen(state_->display)) : 0;
}

const std::vector<XWindowShape>& XWindowWatch::Shapes() const {
    return state_->shapes;
}

} // namespace test_support
