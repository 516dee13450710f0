#pragma once

// The object type of our JSON values: members kept in insertion order, like nlohmann's
// ordered_map, but stored as pair<Key, T> instead of pair<const Key, T>. With a const key a member
// cannot be moved, so every time an object's storage grows the vector deep-copies every member
// already in it, children included; building or parsing a configuration file then spends most of
// its time copying. Here the members move.
//
// A key is looked up by scanning the members, which is fastest for the small objects that make up
// nearly all of a document. An object that grows past a few dozen members also keeps a hash index
// of their positions, so a file with one huge object still parses in linear time. The index is a
// cache: every change of the members goes through this class, which keeps it up to date or drops
// it (when it cannot be rebuilt), and a lookup without it scans.

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kq {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class IgnoredAllocator = std::allocator<std::pair<const Key, T>>>
class JsonObjectMap {
    static_assert(std::is_convertible_v<const Key&, std::string_view>, "object keys are strings");

public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using Container = std::vector<value_type>;
    using allocator_type = typename Container::allocator_type;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using pointer = value_type*;
    using const_pointer = const value_type*;
    using key_compare = std::equal_to<>;

    // Objects with more members than this keep an index.
    static constexpr size_type kIndexedFrom = 32;

    JsonObjectMap() noexcept = default;
    template <class It>
    JsonObjectMap(It first, It last) {
        insert(first, last);
    }
    JsonObjectMap(std::initializer_list<value_type> init) : JsonObjectMap(init.begin(), init.end()) {}
    JsonObjectMap(const JsonObjectMap& other)
        : members_(other.members_), index_(other.index_ ? std::make_unique<Index>(*other.index_) : nullptr) {}
    JsonObjectMap(JsonObjectMap&&) noexcept = default;
    JsonObjectMap& operator=(const JsonObjectMap& other) {
        if (this != &other) {
            JsonObjectMap copy(other);
            swap(copy);
        }
        return *this;
    }
    JsonObjectMap& operator=(JsonObjectMap&&) noexcept = default;
    ~JsonObjectMap() = default;

    void swap(JsonObjectMap& other) noexcept {
        members_.swap(other.members_);
        index_.swap(other.index_);
    }
    friend void swap(JsonObjectMap& a, JsonObjectMap& b) noexcept { a.swap(b); }

    iterator begin() noexcept { return members_.begin(); }
    iterator end() noexcept { return members_.end(); }
    const_iterator begin() const noexcept { return members_.begin(); }
    const_iterator end() const noexcept { return members_.end(); }
    const_iterator cbegin() const noexcept { return members_.cbegin(); }
    const_iterator cend() const noexcept { return members_.cend(); }

    size_type size() const noexcept { return members_.size(); }
    bool empty() const noexcept { return members_.empty(); }
    size_type max_size() const noexcept { return members_.max_size(); }
    size_type capacity() const noexcept { return members_.capacity(); }
    void reserve(size_type count) { members_.reserve(count); }
    void clear() noexcept {
        members_.clear();
        index_.reset();
    }

    template <class K>
    iterator find(const K& key) {
        return begin() + static_cast<difference_type>(position(key));
    }
    template <class K>
    const_iterator find(const K& key) const {
        return begin() + static_cast<difference_type>(position(key));
    }
    iterator find(const key_type& key) { return find<key_type>(key); }
    const_iterator find(const key_type& key) const { return find<key_type>(key); }

    // Adds a member unless the key is there already; either way returns the member of that key.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        const size_type found = position(key);
        if (found != size()) return {begin() + static_cast<difference_type>(found), false};
        members_.emplace_back(std::forward<K>(key), T(std::forward<Args>(args)...));
        noteAppended();
        return {std::prev(end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key)).first->second;
    }
    T& operator[](const key_type& key) { return emplace(key).first->second; }
    template <class K>
    const T& operator[](const K& key) const {
        return at(key);
    }

    template <class K>
    T& at(const K& key) {
        auto found = find(key);
        if (found == end()) throw std::out_of_range("key not found");
        return found->second;
    }
    template <class K>
    const T& at(const K& key) const {
        auto found = find(key);
        if (found == end()) throw std::out_of_range("key not found");
        return found->second;
    }
    T& at(const key_type& key) { return at<key_type>(key); }
    const T& at(const key_type& key) const { return at<key_type>(key); }

    template <class K>
    size_type count(const K& key) const {
        return position(key) == size() ? 0 : 1;
    }
    size_type count(const key_type& key) const { return count<key_type>(key); }

    template <class K, std::enable_if_t<!std::is_convertible_v<K, const_iterator>, int> = 0>
    size_type erase(const K& key) {
        const size_type found = position(key);
        if (found == size()) return 0;
        erase(begin() + static_cast<difference_type>(found));
        return 1;
    }
    size_type erase(const key_type& key) { return erase<key_type>(key); }
    iterator erase(const_iterator pos) {
        // Every later member moves down one place, so their positions are indexed afresh.
        const iterator next = members_.erase(pos);
        reindex();
        return next;
    }
    iterator erase(const_iterator first, const_iterator last) {
        const iterator next = members_.erase(first, last);
        reindex();
        return next;
    }

    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(std::move(value.first), std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
    template <class InputIt, class = std::enable_if_t<std::is_convertible_v<
                                 typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(value_type(*it));
    }

    // Members compare in order, as the objects of an ordered JSON document do.
    friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) { return a.members_ == b.members_; }
    friend auto operator<=>(const JsonObjectMap& a, const JsonObjectMap& b) { return a.members_ <=> b.members_; }

    // Whether lookups go through the index (for tests).
    bool isIndexed() const noexcept { return index_ != nullptr; }

private:
    // Open addressing with linear probing; a cell holds a member's position + 1, or 0 when free.
    // At most half the cells are used.
    struct Index {
        std::vector<size_type> cells;
        size_type used = 0;
    };

    template <class K>
    static std::string_view view(const K& key) {
        return std::string_view(key);
    }
    static std::size_t hash(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

    // The position of the member with this key, or size().
    template <class K>
    size_type position(const K& key) const {
        const std::string_view wanted = view(key);
        if (!index_) {
            for (size_type i = 0; i < members_.size(); ++i)
                if (view(members_[i].first) == wanted) return i;
            return members_.size();
        }
        const std::vector<size_type>& cells = index_->cells;
        const size_type mask = cells.size() - 1;
        for (size_type cell = hash(wanted) & mask;; cell = (cell + 1) & mask) {
            const size_type entry = cells[cell];
            if (entry == 0) return members_.size();
            if (view(members_[entry - 1].first) == wanted) return entry - 1;
        }
    }

    static void place(Index& index, std::string_view key, size_type at) noexcept {
        const size_type mask = index.cells.size() - 1;
        size_type cell = hash(key) & mask;
        while (index.cells[cell] != 0) cell = (cell + 1) & mask;
        index.cells[cell] = at + 1;
        ++index.used;
    }

    // An index of every member, with room to grow; nothing when the object is small.
    std::unique_ptr<Index> buildIndex() const {
        if (members_.size() <= kIndexedFrom) return nullptr;
        size_type count = 64;
        while (count < members_.size() * 4) count *= 2;
        auto index = std::make_unique<Index>();
        index->cells.assign(count, 0);
        for (size_type i = 0; i < members_.size(); ++i) place(*index, view(members_[i].first), i);
        return index;
    }

    // Drops the index when it cannot be made: lookups then scan, which is slower but right.
    void reindex() noexcept {
        index_.reset();
        try {
            index_ = buildIndex();
        } catch (const std::bad_alloc&) {
        }
    }

    // After a member was appended at the end.
    void noteAppended() noexcept {
        if (index_ && (index_->used + 1) * 2 <= index_->cells.size()) {
            place(*index_, view(members_.back().first), members_.size() - 1);
            return;
        }
        if (index_ || members_.size() > kIndexedFrom) reindex();
    }

    Container members_;
    std::unique_ptr<Index> index_;
};

} // namespace kq
