#pragma once
// A cache of pictures kept within a budget of bytes. Each value counts at the size given when
// it was added; once the total goes over the budget the values used least recently are
// dropped, the newest always staying.

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

namespace engine::render {

// The renderer's budgets for its kept pictures (placeholder sprites, texts, figure poses): with
// the frame, the fonts and the rest of the process they keep a drawn battle within 64 MiB
// resident. Past them the pictures used least recently are drawn again when next shown.
inline constexpr std::size_t kSpriteBudget = 32u << 20;
inline constexpr std::size_t kTextBudget = 6u << 20;
inline constexpr std::size_t kFigureBudget = 6u << 20;

template <class Key, class Value, class Hash = std::hash<Key>>
class LruCache {
  public:
    explicit LruCache(std::size_t budget) : budget_(budget) {}

    // The value kept under `key`, now the most recent; null when there is none.
    const Value* find(const Key& key) {
        auto it = entries_.find(key);
        if (it == entries_.end()) return nullptr;
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return &it->second.value;
    }

    // Keeps `value` under `key` (which holds nothing yet) as the most recent, counted as
    // `bytes`, then drops the least recent values while over the budget.
    const Value& add(Key key, Value value, std::size_t bytes) {
        lru_.push_front(key);
        bytes_ += bytes;
        auto added =
            entries_.emplace(std::move(key), Entry{std::move(value), bytes, lru_.begin()}).first;
        while (bytes_ > budget_ && lru_.size() > 1) {
            auto old = entries_.find(lru_.back());
            bytes_ -= old->second.bytes;
            entries_.erase(old);
            lru_.pop_back();
        }
        return added->second.value;
    }

    void setBudget(std::size_t maxBytes) { budget_ = maxBytes; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }
    void clear() {
        entries_.clear();
        lru_.clear();
        bytes_ = 0;
    }

  private:
    struct Entry {
        Value value;
        std::size_t bytes;
        typename std::list<Key>::iterator lru;
    };
    std::unordered_map<Key, Entry, Hash> entries_;
    std::list<Key> lru_;  // front: most recent
    std::size_t bytes_ = 0;
    std::size_t budget_;
};

}  // namespace engine::render
