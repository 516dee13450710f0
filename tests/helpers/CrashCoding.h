#pragma once

// The codings the store's crash test writes: a counter, a payload whose length and bytes follow
// from it, and a checksum of the payload, so that a torn or mixed row cannot pass for a whole one.

#include <cstdint>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "model/Uuid.h"

namespace kq::crash_test {

inline Uuid rowId() { return *Uuid::parse("C0FFEE00-0000-4000-8000-000000000001"); }

inline std::string name(std::int64_t counter) { return "Counter " + std::to_string(counter); }

inline std::string payload(std::int64_t counter) {
    // Mostly a few pages; every fifth save is large enough to take a while to write.
    const std::size_t size = counter % 5 == 0 ? 600'000 : 1'000 + (counter * 7919) % 60'000;
    std::string text(size, ' ');
    std::uint32_t state = static_cast<std::uint32_t>(counter) * 2654435761u + 1u;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>('a' + (state >> 24) % 26);
    }
    return text;
}

inline std::string checksum(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return std::to_string(hash);
}

inline std::string coding(std::int64_t counter) {
    const std::string body = payload(counter);
    nlohmann::json json = {{"counter", counter}, {"payload", body}, {"checksum", checksum(body)}};
    return json.dump();
}

// The counter of a coding after checking it whole; throws std::runtime_error otherwise.
inline std::int64_t checkedCounter(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) throw std::runtime_error("coding is not JSON");
    const std::int64_t counter = json.at("counter").get<std::int64_t>();
    const std::string body = json.at("payload").get<std::string>();
    if (body != payload(counter)) throw std::runtime_error("payload does not match its counter");
    if (json.at("checksum").get<std::string>() != checksum(body)) throw std::runtime_error("checksum does not match");
    return counter;
}

} // namespace kq::crash_test
