#pragma once

// The object type of our JSON values: members kept in insertion order, like nlohmann's
// ordered_map, but stored as pair<Key, T> instead of pair<const Key, T>. With a const key a member
// cannot be moved, so every time an object's storage grows the vector deep-copies every member
// already in it, children included; building or parsing a configuration file then spends most of
// its time copying. Here the members move.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kq {

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class IgnoredAllocator = std::allocator<std::pair<const Key, T>>>
struct JsonObjectMap : std::vector<std::pair<Key, T>> {
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<Key, T>>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    JsonObjectMap() noexcept(noexcept(Container())) : Container{} {}
    template <class It>
    JsonObjectMap(It first, It last) : Container{first, last} {}
    JsonObjectMap(std::initializer_list<value_type> init) : Container{init} {}

    template <class K>
    iterator find(const K& key) {
        return std::find_if(this->begin(), this->end(), [&](const value_type& m) { return m.first == key; });
    }
    template <class K>
    const_iterator find(const K& key) const {
        return std::find_if(this->begin(), this->end(), [&](const value_type& m) { return m.first == key; });
    }
    iterator find(const key_type& key) { return find<key_type>(key); }
    const_iterator find(const key_type& key) const { return find<key_type>(key); }

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        auto found = find(key);
        if (found != this->end()) return {found, false};
        Container::emplace_back(std::forward<K>(key), std::move(value));
        return {std::prev(this->end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    T& operator[](const key_type& key) { return emplace(key, T{}).first->second; }
    template <class K>
    const T& operator[](const K& key) const {
        return at(key);
    }

    template <class K>
    T& at(const K& key) {
        auto found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }
    template <class K>
    const T& at(const K& key) const {
        auto found = find(key);
        if (found == this->end()) throw std::out_of_range("key not found");
        return found->second;
    }
    T& at(const key_type& key) { return at<key_type>(key); }
    const T& at(const key_type& key) const { return at<key_type>(key); }

    template <class K>
    size_type count(const K& key) const {
        return find(key) == this->end() ? 0 : 1;
    }
    size_type count(const key_type& key) const { return count<key_type>(key); }

    template <class K, std::enable_if_t<!std::is_convertible_v<K, const_iterator>, int> = 0>
    size_type erase(const K& key) {
        auto found = find(key);
        if (found == this->end()) return 0;
        Container::erase(found);
        return 1;
    }
    size_type erase(const key_type& key) { return erase<key_type>(key); }
    iterator erase(iterator pos) { return Container::erase(pos); }
    iterator erase(iterator first, iterator last) { return Container::erase(first, last); }

    std::pair<iterator, bool> insert(value_type&& value) {
        return emplace(std::move(value.first), std::move(value.second));
    }
    std::pair<iterator, bool> insert(const value_type& value) {
        auto found = find(value.first);
        if (found != this->end()) return {found, false};
        Container::push_back(value);
        return {std::prev(this->end()), true};
    }
    template <class InputIt,
              class = std::enable_if_t<std::is_convertible_v<
                  typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
    void insert(InputIt first, InputIt last) {
        for (auto it = first; it != last; ++it) insert(*it);
    }
};

} // namespace kq
