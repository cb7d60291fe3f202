#pragma once
// A list of callbacks that an event calls in the order they were added. Handlers may add or
// remove handlers (of this list too) while it fires: a handler added during a call is called
// from the next call on, a handler removed during a call is not called any more.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class CallbackList {
  public:
    using Handler = std::function<void(Args...)>;
    using Id = std::size_t;

    // Adds a handler and returns an id for remove(). An empty function is ignored (id 0).
    Id add(Handler handler) {
        if (!handler) return 0;
        const Id id = ++lastId_;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(handler), true}));
        return id;
    }

    void remove(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->alive = false;
                entries_.erase(it);
                return;
            }
        }
    }

    void clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    void operator()(Args... args) const {
        const auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->alive) e->handler(args...);
        }
    }

  private:
    struct Entry {
        Id id;
        Handler handler;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Id lastId_ = 0;
};

}  // namespace engine
