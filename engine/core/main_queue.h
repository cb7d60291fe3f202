#pragma once
// Work handed to the main thread: a posted function runs in the backend-answers phase of a
// later frame, in posting order, never inside the post call. Main thread only.

#include <cstddef>
#include <functional>

namespace engine {

class MainQueue {
  public:
    static void post(std::function<void()> fn);
    static std::size_t pending();
    // Engine internals: runs what was posted before the current frame; drops everything.
    static void runDue();
    static void clear();
};

}  // namespace engine
