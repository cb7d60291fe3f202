#pragma once
// A map that enumerates its entries in the order they were first inserted, with hashed
// lookup by key. Screens list records and table rows in this order, and saved record maps
// keep it in their JSON objects.
//
// There is deliberately no operator[]: looking a key up never creates an entry. Use find,
// contains or at, and insert_or_assign / try_emplace to add.
//
// Entries live at stable addresses: a reference or pointer to a value stays valid until that
// entry is erased or the map is cleared, whatever else is inserted. Iterators are invalidated
// by any insertion or erase, like those of a vector.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ordered_map_detail {

// Hash and equality that also accept string_view (and const char*) for string keys, so
// lookups by literal need no temporary string.
template <class Key>
struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const { return std::hash<Key>{}(k); }
};
template <>
struct Hash<std::string> {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const { return std::hash<std::string_view>{}(k); }
};

}  // namespace ordered_map_detail

template <class Key, class Value>
class OrderedMap {
  public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<const Key, Value>;
    using size_type = std::size_t;

  private:
    using Slot = std::unique_ptr<value_type>;
    using Slots = std::vector<Slot>;

    template <bool Const>
    class Iter {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = OrderedMap::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using Base =
            std::conditional_t<Const, typename Slots::const_iterator, typename Slots::iterator>;

        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        template <bool C = Const, class = std::enable_if_t<C>>
        Iter(const Iter<false>& other) : it_(other.base()) {}

        reference operator*() const { return **it_; }
        pointer operator->() const { return it_->get(); }
        reference operator[](difference_type n) const { return *it_[n]; }
        Iter& operator++() {
            ++it_;
            return *this;
        }
        Iter operator++(int) {
            Iter t = *this;
            ++it_;
            return t;
        }
        Iter& operator--() {
            --it_;
            return *this;
        }
        Iter operator--(int) {
            Iter t = *this;
            --it_;
            return t;
        }
        Iter& operator+=(difference_type n) {
            it_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            it_ -= n;
            return *this;
        }
        friend Iter operator+(Iter a, difference_type n) { return a += n; }
        friend Iter operator+(difference_type n, Iter a) { return a += n; }
        friend Iter operator-(Iter a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.it_ - b.it_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.it_ <=> b.it_; }
        Base base() const { return it_; }

      private:
        Base it_{};
    };

  public:
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<Key, Value>> init) {
        for (const auto& [k, v] : init) insert_or_assign(k, v);
    }
    OrderedMap(const OrderedMap& other) { copyFrom(other); }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    size_type size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }

    // The entry at a position of the enumeration order.
    value_type& entryAt(size_type pos) { return *slots_.at(pos); }
    const value_type& entryAt(size_type pos) const { return *slots_.at(pos); }

    template <class K>
    iterator find(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }
    template <class K>
    const_iterator find(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? end() : begin() + static_cast<std::ptrdiff_t>(it->second);
    }

    // The value under a key, or null when there is none. Never inserts.
    template <class K>
    Value* get(const K& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }
    template <class K>
    const Value* get(const K& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second]->second;
    }

    template <class K>
    bool contains(const K& key) const {
        return index_.find(key) != index_.end();
    }
    template <class K>
    size_type count(const K& key) const {
        return contains(key) ? 1 : 0;
    }

    // The value under a key; throws std::out_of_range when there is none.
    template <class K>
    Value& at(const K& key) {
        if (Value* v = get(key)) return *v;
        throw std::out_of_range("OrderedMap::at: no such key");
    }
    template <class K>
    const Value& at(const K& key) const {
        if (const Value* v = get(key)) return *v;
        throw std::out_of_range("OrderedMap::at: no such key");
    }

    // Sets the value under the key; a new key goes to the end, an existing one keeps its
    // place. Returns the entry and whether it was inserted.
    template <class V>
    std::pair<iterator, bool> insert_or_assign(const Key& key, V&& value) {
        auto it = index_.find(key);
        if (it != index_.end()) {
            slots_[it->second]->second = std::forward<V>(value);
            return {begin() + static_cast<std::ptrdiff_t>(it->second), false};
        }
        return {append(key, std::forward<V>(value)), true};
    }

    // Adds the entry only when the key is new. Returns the entry and whether it was inserted.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(const Key& key, Args&&... args) {
        auto it = index_.find(key);
        if (it != index_.end()) return {begin() + static_cast<std::ptrdiff_t>(it->second), false};
        return {append(key, Value(std::forward<Args>(args)...)), true};
    }

    // Removes the entry under a key; the others keep their order. Returns how many went.
    template <class K>
    size_type erase(const K& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return 0;
        size_type pos = it->second;
        index_.erase(it);
        removeSlot(pos);
        return 1;
    }
    iterator erase(iterator pos) { return erase(const_iterator(pos)); }
    iterator erase(const_iterator pos) {
        auto offset = static_cast<size_type>(pos - cbegin());
        index_.erase(slots_[offset]->first);
        removeSlot(offset);
        return begin() + static_cast<std::ptrdiff_t>(offset);
    }

    void clear() {
        index_.clear();
        slots_.clear();
    }

    // Re-orders the entries by a comparison of entries (value_type), keeping entries that
    // compare equal in their present order.
    template <class Less>
    void stableSort(Less less) {
        std::stable_sort(slots_.begin(), slots_.end(),
                         [&](const Slot& a, const Slot& b) { return less(*a, *b); });
        reindexFrom(0);
    }

    std::vector<Key> keys() const {
        std::vector<Key> out;
        out.reserve(slots_.size());
        for (const auto& s : slots_) out.push_back(s->first);
        return out;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        if (a.size() != b.size()) return false;
        for (size_type i = 0; i < a.size(); ++i) {
            if (!(a.slots_[i]->first == b.slots_[i]->first)) return false;
            if (!(a.slots_[i]->second == b.slots_[i]->second)) return false;
        }
        return true;
    }

  private:
    template <class V>
    iterator append(const Key& key, V&& value) {
        slots_.push_back(std::make_unique<value_type>(key, std::forward<V>(value)));
        index_.emplace(slots_.back()->first, slots_.size() - 1);
        return iterator(slots_.end() - 1);
    }

    void removeSlot(size_type pos) {
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(pos));
        reindexFrom(pos);
    }

    // Positions after an erase or a re-ordering (maps here hold at most a few hundred entries).
    void reindexFrom(size_type pos) {
        for (size_type i = pos; i < slots_.size(); ++i) index_.find(slots_[i]->first)->second = i;
    }

    void copyFrom(const OrderedMap& other) {
        slots_.reserve(other.size());
        for (const auto& s : other.slots_) append(s->first, s->second);
    }

    Slots slots_;
    std::unordered_map<Key, size_type, ordered_map_detail::Hash<Key>, std::equal_to<>> index_;
};
