/*
 * Makes, reads, prints and hashes 16-byte identifiers. The array keeps the bytes in the order the
 * text shows them, so parse() and text() both walk it front to back. random() draws from a
 * per-thread engine, while named() computes its bytes from the name alone. The JSON reader goes
 * through parse() and turns an empty result into a decoding error.
 */
#include "model/Uuid.h"

#include <cstring>
#include <random>

namespace kq {

namespace {

std::mt19937_64& generator() {
    // Seeded once per thread from the system's entropy source; identifiers need uniqueness, not
    // secrecy. One engine per thread, as configurations may be read on a worker.
    thread_local std::mt19937_64 engine = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return engine;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

// Runs 64-bit FNV-1a over the name twice, from two different starting values, and stores each
// result low byte first as one half. Changing a constant or the byte order would change every id
// drawn from a name.
Uuid Uuid::named(std::string_view name) {
    Bytes bytes{};
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint64_t hash = half == 0 ? 0xcbf29ce484222325ULL : 0x84222325cbf29ce4ULL;
        for (unsigned char c : name) hash = (hash ^ c) * 0x100000001b3ULL;
        for (std::size_t i = 0; i < 8; ++i) bytes[half * 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    }
    // The high four bits become version 8, so 0x5C turns into 0x8C; the next line sets the
    // variant.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x80);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

Uuid Uuid::random() {
    auto& engine = generator();
    const std::uint64_t high = engine();
    const std::uint64_t low = engine();
    Bytes bytes;
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        // Every digit group has an even length, so a pair starts at 34 at the latest and i + 1
        // stays inside the text.
        const int lo = isHyphenPosition(i + 1) ? -1 : hexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[out++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
    }
    return Uuid(bytes);
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes_[i] >> 4];
        out += digits[bytes_[i] & 0x0F];
    }
    return out;
}

std::size_t Uuid::hash() const noexcept {
    std::uint64_t a;
    std::uint64_t b;
    std::memcpy(&a, bytes_.data(), 8);
    std::memcpy(&b, bytes_.data() + 8, 8);
    // With a plain XOR, two equal halves would always give 0. The result follows the host's byte
    // order, so it suits tables in memory, not files.
    return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ULL));
}

namespace json_read {
Uuid uuid(const Json& value, const CodingPath& path) {
    const std::string text = string(value, path);
    auto parsed = Uuid::parse(text);
    if (!parsed)
        throwDecoding(DecodingError::Kind::dataCorrupted, path, "Attempted to decode UUID from invalid UUID string.",
                      "UUID");
    return *parsed;
}
} // namespace json_read

} // namespace kq
