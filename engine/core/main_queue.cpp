#include "engine/core/main_queue.h"

#include <deque>
#include <utility>

#include "engine/core/engine.h"

namespace engine {

namespace {
struct Item {
    std::int64_t frame;
    std::function<void()> fn;
};
std::deque<Item>& queue() {
    static auto* q = new std::deque<Item>();
    return *q;
}
}  // namespace

void MainQueue::post(std::function<void()> fn) {
    if (!fn) return;
    queue().push_back({Engine::instance().frameCount(), std::move(fn)});
}

std::size_t MainQueue::pending() {
    return queue().size();
}

void MainQueue::runDue() {
    const std::int64_t frame = Engine::instance().frameCount();
    auto& q = queue();
    // Posted during this frame (also by the functions run here) waits for the next one.
    while (!q.empty() && q.front().frame < frame) {
        auto fn = std::move(q.front().fn);
        q.pop_front();
        fn();
    }
}

void MainQueue::clear() {
    queue().clear();
}

}  // namespace engine
