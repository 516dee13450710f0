#include "coding/JsonReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>

#include "coding/Utf8.h"

namespace kq {

std::string JsonReader::parseReason(std::string_view what) {
    if (what.starts_with('[')) {
        const auto close = what.find("] ");
        if (close != std::string_view::npos) what.remove_prefix(close + 2);
    }
    if (what.starts_with("parse error")) {
        const auto colon = what.find(": ");
        if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
    }
    std::string reason(what.substr(0, what.find("; last read")));
    if (const auto expected = what.rfind("; expected ");
        expected != std::string_view::npos && what.find("; last read") < expected && what.size() - expected < 80)
        reason += what.substr(expected);
    constexpr std::size_t kLongest = 160;
    if (reason.size() > kLongest) {
        reason.resize(kLongest);
        // Not in the middle of a UTF-8 sequence.
        while (!reason.empty() && (static_cast<unsigned char>(reason.back()) & 0xC0) == 0x80) reason.pop_back();
        if (!reason.empty() && static_cast<unsigned char>(reason.back()) >= 0xC0) reason.pop_back();
        reason += "…";
    }
    return reason;
}

// --- Skipping below the lexer ----------------------------------------------------------------

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* pastSpace(const char* at, const char* end) {
    while (at < end && isSpace(*at)) ++at;
    return at;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the four hex digits at `at`, or -1.
long codeUnit(const char* at, const char* end) {
    if (end - at < 4) return -1;
    long unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(at[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

const char* pastSequence(const char* at, const char* end);

// Past the string whose opening quote is at `at`, or null unless nlohmann's lexer takes it as it
// is: escapes, surrogate pairs and UTF-8 by its rules.
const char* pastString(const char* at, const char* end) {
    ++at;
    while (at < end) {
        const auto c = static_cast<unsigned char>(*at);
        if (c == '"') return at + 1;
        if (c < 0x20) return nullptr;
        if (c == '\\') {
            if (++at == end) return nullptr;
            switch (*at) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't': ++at; continue;
            case 'u': {
                const long unit = codeUnit(at + 1, end);
                at += 5;
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return nullptr;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end - at < 2 || at[0] != '\\' || at[1] != 'u') return nullptr;
                    const long low = codeUnit(at + 2, end);
                    if (low < 0xDC00 || low > 0xDFFF) return nullptr;
                    at += 6;
                }
                continue;
            }
            default: return nullptr;
            }
        }
        if (c < 0x80) {
            ++at;
            continue;
        }
        if (!(at = pastSequence(at, end))) return nullptr;
    }
    return nullptr;
}

// Past the UTF-8 sequence of more than one byte at `at`, or null unless nlohmann's lexer takes it.
const char* pastSequence(const char* at, const char* end) {
    const auto c = static_cast<unsigned char>(*at);
    {
        int following = 0;
        unsigned char low = 0x80, high = 0xBF; // of the byte after the first
        if (c >= 0xC2 && c <= 0xDF) {
            following = 1;
        } else if (c == 0xE0) {
            following = 2;
            low = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            following = 2;
        } else if (c == 0xED) {
            following = 2;
            high = 0x9F;
        } else if (c == 0xF0) {
            following = 3;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            following = 3;
        } else if (c == 0xF4) {
            following = 3;
            high = 0x8F;
        } else {
            return nullptr;
        }
        ++at;
        for (int i = 0; i < following; ++i, low = 0x80, high = 0xBF) {
            if (at == end) return nullptr;
            const auto next = static_cast<unsigned char>(*at);
            if (next < low || next > high) return nullptr;
            ++at;
        }
    }
    return at;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Past the number at `at`; null for one with an exponent or hundreds of digits, which nlohmann may
// refuse as too large.
const char* pastNumber(const char* at, const char* end) {
    const char* start = at;
    if (*at == '-') ++at;
    if (at == end) return nullptr;
    if (*at == '0') {
        ++at;
    } else if (*at >= '1' && *at <= '9') {
        while (at < end && isDigit(*at)) ++at;
    } else {
        return nullptr;
    }
    if (at < end && *at == '.') {
        ++at;
        if (at == end || !isDigit(*at)) return nullptr;
        while (at < end && isDigit(*at)) ++at;
    }
    if (at < end && (*at == 'e' || *at == 'E')) return nullptr;
    if (at - start > 300) return nullptr;
    return at;
}

const char* pastWord(const char* at, const char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - at) < word.size() || std::string_view(at, word.size()) != word) return nullptr;
    return at + word.size();
}

// Past JSON text that nlohmann reads without complaint: one value starting at `at` or, with
// `opened` ('{' or '['), the rest of a container whose bracket was read. Null when the text is not
// such, or nests more than `levels` containers deep.
const char* pastJson(const char* at, const char* end, char opened, std::size_t levels) {
    enum class Next { value, firstMember, member, after };
    std::string open; // the brackets of the containers not closed yet
    Next next = Next::value;
    if (opened) {
        open.push_back(opened);
        next = Next::firstMember;
    }
    if (open.size() > levels) return nullptr;
    for (;;) {
        at = pastSpace(at, end);
        if (at == end) return nullptr;
        switch (next) {
        case Next::firstMember:
            if (*at == (open.back() == '{' ? '}' : ']')) {
                ++at;
                open.pop_back();
                if (open.empty()) return at;
                next = Next::after;
            } else {
                next = open.back() == '{' ? Next::member : Next::value;
            }
            continue;
        case Next::member:
            if (*at != '"' || !(at = pastString(at, end))) return nullptr;
            at = pastSpace(at, end);
            if (at == end || *at != ':') return nullptr;
            ++at;
            next = Next::value;
            continue;
        case Next::value:
            switch (*at) {
            case '{':
            case '[':
                open.push_back(*at);
                if (open.size() > levels) return nullptr;
                ++at;
                next = Next::firstMember;
                continue;
            case '"': at = pastString(at, end); break;
            case 't': at = pastWord(at, end, "true"); break;
            case 'f': at = pastWord(at, end, "false"); break;
            case 'n': at = pastWord(at, end, "null"); break;
            default: at = (*at == '-' || isDigit(*at)) ? pastNumber(at, end) : nullptr; break;
            }
            if (!at) return nullptr;
            if (open.empty()) return at;
            next = Next::after;
            continue;
        case Next::after:
            if (*at == ',') {
                ++at;
                next = open.back() == '{' ? Next::member : Next::value;
            } else if (*at == (open.back() == '{' ? '}' : ']')) {
                ++at;
                open.pop_back();
                if (open.empty()) return at;
            } else {
                return nullptr;
            }
            continue;
        }
    }
}

// The events of nlohmann's SAX interface for a handler that only follows the shape of a document:
// every plain value is one `scalar()`, every container an `open(isArray)` and a `close()`.
template <class Derived>
class ShapeEvents {
public:
    bool null() { return self().scalar(); }
    bool boolean(bool) { return self().scalar(); }
    bool number_integer(std::int64_t) { return self().scalar(); }
    bool number_unsigned(std::uint64_t) { return self().scalar(); }
    bool number_float(double, const std::string&) { return self().scalar(); }
    bool string(std::string&) { return self().scalar(); }
    bool binary(Json::binary_t&) { return self().scalar(); }
    bool start_object(std::size_t) { return self().open(false); }
    bool start_array(std::size_t) { return self().open(true); }
    bool end_object() { return self().close(); }
    bool end_array() { return self().close(); }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace

void JsonReader::Input::replace(const char* past, std::string_view standIn) {
    shift += static_cast<std::size_t>(past - at) - standIn.size();
    resumeAt = past;
    resumeEnd = end;
    at = standIn.data();
    end = standIn.data() + standIn.size();
}

bool JsonReader::Input::skipMemberValue(std::size_t levels) {
    if (resumeAt) return false;
    const char* colon = pastSpace(at, end);
    if (colon == end || *colon != ':') return false;
    const char* past = pastJson(colon + 1, end, 0, levels);
    if (!past) return false;
    replace(past, ":null");
    return true;
}

bool JsonReader::Input::skipContent(char opened, std::size_t levels) {
    if (resumeAt) return false;
    const char* past = pastJson(at, end, opened, levels);
    if (!past) return false;
    replace(past, opened == '{' ? "}" : "]");
    return true;
}

// Bytes of an Input as an input iterator: every copy reads the same Input, so that the reader can
// move what the parser reads next.
class JsonReader::InputIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    InputIterator(Input* input, bool isEnd) : input_(input), isEnd_(isEnd) {}
    reference operator*() const { return *input_->at; }
    InputIterator& operator++() {
        if (++input_->at == input_->end && input_->resumeAt) {
            input_->at = input_->resumeAt;
            input_->end = input_->resumeEnd;
            input_->resumeAt = nullptr;
        }
        return *this;
    }
    InputIterator operator++(int) {
        InputIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const InputIterator& a, const InputIterator& b) { return a.atEnd() == b.atEnd(); }
    friend bool operator!=(const InputIterator& a, const InputIterator& b) { return a.atEnd() != b.atEnd(); }

private:
    bool atEnd() const { return isEnd_ || input_->at == input_->end; }
    Input* input_;
    bool isEnd_;
};

namespace {

// Bytes that stand for themselves inside a JSON string.
constexpr std::array<bool, 256> kPlainInString = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// The string whose opening quote is at `at` into `out`, unescaped as nlohmann's lexer does; past
// it, or null unless that lexer takes it as it is.
const char* unescapedString(const char* at, const char* end, std::string& out) {
    out.clear();
    const char* run = ++at; // bytes copied as they are, in one piece
    for (;;) {
        if (at == end) return nullptr;
        const auto c = static_cast<unsigned char>(*at);
        if (kPlainInString[c]) {
            ++at;
            continue;
        }
        if (c == '"') {
            out.append(run, at);
            return at + 1;
        }
        if (c == '\\') {
            out.append(run, at);
            if (++at == end) return nullptr;
            switch (*at++) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                long unit = codeUnit(at, end);
                if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return nullptr;
                at += 4;
                auto point = static_cast<char32_t>(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end - at < 2 || at[0] != '\\' || at[1] != 'u') return nullptr;
                    const long low = codeUnit(at + 2, end);
                    if (low < 0xDC00 || low > 0xDFFF) return nullptr;
                    at += 6;
                    point = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(low) - 0xDC00);
                }
                appendUtf8(out, point);
                break;
            }
            default: return nullptr;
            }
            run = at;
            continue;
        }
        if (c < 0x80) return nullptr; // a control character
        if (!(at = pastSequence(at, end))) return nullptr;
    }
}

} // namespace

template <class Sax>
JsonReader::FastParse JsonReader::fastParse(Input& input, Sax* sax) {
    const char* at = input.at;
    const char* end = input.end;
    // A byte order mark, and any text not read here, is left to nlohmann's parser.
    if (at == end) return FastParse::invalid;
    if (static_cast<unsigned char>(*at) == 0xEF) return FastParse::unsure;
    std::string open; // the brackets of the containers not closed yet
    std::string text;
    // Where a handler skipped text (Input::replace), the stand-in's events and the text after it.
    auto skipped = [&]() {
        if (!input.resumeAt) return false;
        at = input.resumeAt;
        end = input.resumeEnd;
        input.at = at;
        input.end = end;
        input.resumeAt = nullptr;
        return true;
    };
    bool member = false; // whether the next value is a member's (after its name), or else a value
    for (;;) {
        // A value, or a member's name and then its value.
        at = pastSpace(at, end);
        if (at == end) return FastParse::invalid;
        if (member) {
            if (*at != '"' || !(at = unescapedString(at, end, text))) return FastParse::invalid;
            input.at = at;
            input.end = end;
            if (!sax->key(text)) return FastParse::stopped;
            if (skipped()) {
                // The stand-in ":null".
                if (!sax->null()) return FastParse::stopped;
                member = false;
                goto afterValue;
            }
            at = pastSpace(at, end);
            if (at == end || *at != ':') return FastParse::invalid;
            at = pastSpace(at + 1, end);
            if (at == end) return FastParse::invalid;
            member = false;
        }
        switch (*at) {
        case '{':
        case '[': {
            const bool isArray = *at == '[';
            input.at = ++at;
            input.end = end;
            if (!(isArray ? sax->start_array(static_cast<std::size_t>(-1))
                          : sax->start_object(static_cast<std::size_t>(-1))))
                return FastParse::stopped;
            if (skipped()) {
                // The stand-in "}" or "]".
                if (!(isArray ? sax->end_array() : sax->end_object())) return FastParse::stopped;
                break;
            }
            at = pastSpace(at, end);
            if (at == end) return FastParse::invalid;
            if (*at == (isArray ? ']' : '}')) {
                input.at = ++at;
                if (!(isArray ? sax->end_array() : sax->end_object())) return FastParse::stopped;
                break;
            }
            open.push_back(isArray ? '[' : '{');
            member = !isArray;
            continue;
        }
        case '"':
            if (!(at = unescapedString(at, end, text))) return FastParse::invalid;
            input.at = at;
            if (!sax->string(text)) return FastParse::stopped;
            break;
        case 't':
            if (!(at = pastWord(at, end, "true"))) return FastParse::invalid;
            input.at = at;
            if (!sax->boolean(true)) return FastParse::stopped;
            break;
        case 'f':
            if (!(at = pastWord(at, end, "false"))) return FastParse::invalid;
            input.at = at;
            if (!sax->boolean(false)) return FastParse::stopped;
            break;
        case 'n':
            if (!(at = pastWord(at, end, "null"))) return FastParse::invalid;
            input.at = at;
            if (!sax->null()) return FastParse::stopped;
            break;
        default: {
            // A number, written as nlohmann writes it into its value.
            const char* start = at;
            const bool negative = *at == '-';
            if (negative) ++at;
            if (at == end) return FastParse::invalid;
            if (*at == '0') {
                ++at;
            } else if (*at >= '1' && *at <= '9') {
                while (at < end && isDigit(*at)) ++at;
            } else {
                return FastParse::invalid;
            }
            bool isFloat = false;
            if (at < end && *at == '.') {
                ++at;
                if (at == end || !isDigit(*at)) return FastParse::invalid;
                while (at < end && isDigit(*at)) ++at;
                isFloat = true;
            }
            if (at < end && (*at == 'e' || *at == 'E')) {
                ++at;
                if (at < end && (*at == '+' || *at == '-')) ++at;
                if (at == end || !isDigit(*at)) return FastParse::invalid;
                while (at < end && isDigit(*at)) ++at;
                isFloat = true;
            }
            bool accepted = true;
            input.at = at;
            if (isFloat) {
                // Correctly rounded, as strtod is; beyond the range of a double nlohmann decides.
                double value = 0;
                const auto [past, error] = std::from_chars(start, at, value);
                if (error != std::errc() || past != at) return FastParse::unsure;
                accepted = sax->number_float(value, std::string(start, at));
            } else if (negative) {
                std::int64_t value = 0;
                const auto [past, error] = std::from_chars(start, at, value);
                if (error != std::errc() || past != at) return FastParse::unsure; // nlohmann reads a float
                accepted = sax->number_integer(value);
            } else {
                std::uint64_t value = 0;
                const auto [past, error] = std::from_chars(start, at, value);
                if (error != std::errc() || past != at) return FastParse::unsure;
                accepted = sax->number_unsigned(value);
            }
            if (!accepted) return FastParse::stopped;
            break;
        }
        }
    afterValue:
        // After a value: the next member or element, or the ends of the containers it closes.
        for (;;) {
            at = pastSpace(at, end);
            if (open.empty()) return at == end ? FastParse::done : FastParse::invalid;
            if (at == end) return FastParse::invalid;
            const bool inArray = open.back() == '[';
            if (*at == ',') {
                ++at;
                member = !inArray;
                break;
            }
            if (*at != (inArray ? ']' : '}')) return FastParse::invalid;
            input.at = ++at;
            open.pop_back();
            if (!(inArray ? sax->end_array() : sax->end_object())) return FastParse::stopped;
        }
    }
}

template <class Sax, class Reset>
bool JsonReader::parseThrough(std::string_view bytes, Input& input, Sax* sax, Reset&& reset, bool toFirstError) {
    input = Input{bytes.data(), bytes.data() + bytes.size()};
    switch (fastParse(input, sax)) {
    case FastParse::done: return true;
    case FastParse::stopped: return false;
    case FastParse::invalid:
        // nlohmann's parser would have told the same events and stopped here.
        if (toFirstError) return false;
        break;
    case FastParse::unsure: break;
    }
    reset();
    input = Input{bytes.data(), bytes.data() + bytes.size()};
    return Json::sax_parse(InputIterator(&input, false), InputIterator(&input, true), sax);
}

// --- Members that a later one replaces --------------------------------------------------------

// Reads the input once without building anything and notes, in every object that the derived
// reader does not read past, each member that a later member of the same name replaces. Members
// are numbered as JsonReader::key numbers them.
class JsonReader::SupersededScan : public ShapeEvents<SupersededScan> {
public:
    SupersededScan(JsonReader& reader, int rootNode) : reader_(reader), rootNode_(rootNode) {}

    std::vector<std::uint64_t> run(std::string_view bytes) {
        parseThrough(
            bytes, input_, this,
            [this] {
                used_ = 0;
                keys_ = 0;
                memberNode_ = kSkip;
                found_.clear();
            },
            true);
        std::sort(found_.begin(), found_.end());
        return std::move(found_);
    }

    bool key(std::string& name) {
        Frame& top = frames_[used_ - 1];
        const std::uint64_t number = keys_++;
        memberNode_ = reader_.childNode(top.node, name);
        if (memberNode_ == kSkip) {
            // As the reader skips it, so that both number the members alike.
            input_.skipMemberValue(reader_.maxDepth_ - used_);
            return true;
        }
        const auto [seen, added] = top.seen.try_emplace(name, number);
        if (!added) {
            found_.push_back(seen->second);
            seen->second = number;
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    friend class ShapeEvents<SupersededScan>;
    struct Frame {
        int node = kSkip;
        bool isArray = false;
        std::unordered_map<std::string, std::uint64_t> seen;
    };

    int nextNode() {
        if (used_ == 0) return rootNode_;
        const Frame& top = frames_[used_ - 1];
        return top.isArray ? reader_.childNode(top.node) : memberNode_;
    }
    bool scalar() {
        nextNode();
        return true;
    }
    bool open(bool isArray) {
        const int node = nextNode();
        if (used_ >= reader_.maxDepth_) return false;
        if (used_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[used_++];
        frame.node = node;
        frame.isArray = isArray;
        frame.seen.clear();
        if (node == kSkip || node == kScalar || (isArray && reader_.childNode(node) == kSkip))
            input_.skipContent(isArray ? '[' : '{', reader_.maxDepth_ - used_ + 1);
        return true;
    }
    bool close() {
        --used_;
        return true;
    }

    JsonReader& reader_;
    int rootNode_;
    Input input_;
    std::vector<Frame> frames_;
    std::size_t used_ = 0;
    int memberNode_ = kSkip;
    std::uint64_t keys_ = 0;
    std::vector<std::uint64_t> found_;
};

// --- Where a value is ---------------------------------------------------------------------------

// Follows one path through the input and notes where each value on it starts; a member written
// twice counts where it is written last, as the reader keeps it.
class JsonReader::PathLocator : public ShapeEvents<PathLocator> {
public:
    PathLocator(std::string_view bytes, std::span<const std::string> path)
        : bytes_(bytes), begin_(bytes.data()), end_(bytes.data() + bytes.size()), lastEnd_(bytes.data()), path_(path),
          indexes_(path.size()), found_(path.size() + 1) {
        for (std::size_t i = 0; i < path.size(); ++i) {
            const std::string_view component = path[i];
            constexpr std::string_view kIndex = "Index ";
            if (!component.starts_with(kIndex)) continue;
            std::size_t index = 0;
            const char* first = component.data() + kIndex.size();
            const char* last = component.data() + component.size();
            const auto [end, error] = std::from_chars(first, last, index);
            if (error == std::errc() && end == last && first != last) indexes_[i] = index;
        }
    }

    std::size_t run() {
        parseThrough(
            bytes_, input_, this,
            [this] {
                frames_.clear();
                offPath_ = 0;
                keyMatches_ = false;
                lastEnd_ = begin_;
                std::fill(found_.begin(), found_.end(), std::nullopt);
            },
            true);
        for (std::size_t level = found_.size(); level-- > 0;)
            if (found_[level]) return *found_[level];
        return 0;
    }

    bool key(std::string& name) {
        const Frame& top = frames_.back();
        keyMatches_ = offPath_ == 0 && top.level != kOff && top.level < path_.size() && name == path_[top.level];
        lastEnd_ = input_.at;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    friend class ShapeEvents<PathLocator>;
    static constexpr std::size_t kOff = std::numeric_limits<std::size_t>::max();
    struct Frame {
        bool isArray;
        std::size_t next;  // the index of the next element
        std::size_t level; // how many components of the path lead here, or kOff
    };

    // The value that begins now: how many components of the path lead to it (kOff when it is
    // off the path); notes where it starts when it is on it.
    std::size_t begin() {
        if (offPath_ > 0) return kOff;
        std::size_t level = kOff;
        if (frames_.empty()) {
            level = 0;
        } else {
            Frame& top = frames_.back();
            const std::size_t index = top.isArray ? top.next++ : 0;
            if (top.level != kOff && top.level < path_.size()) {
                if (top.isArray ? indexes_[top.level] == index : keyMatches_) level = top.level + 1;
            }
        }
        if (level != kOff) {
            const char* start = lastEnd_;
            while (start < end_ && (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r' ||
                                    *start == ',' || *start == ':'))
                ++start;
            found_[level] = static_cast<std::size_t>(start - begin_);
            // What was found deeper lay in an occurrence that this one replaces.
            for (std::size_t deeper = level + 1; deeper < found_.size(); ++deeper) found_[deeper].reset();
        }
        return level;
    }
    bool scalar() {
        begin();
        lastEnd_ = input_.at;
        return true;
    }
    bool open(bool isArray) {
        // Within a container off the path nothing is on it: only the depth is counted, so that a
        // hostile nesting costs no memory per level.
        if (offPath_ > 0 || (!frames_.empty() && frames_.back().level == kOff)) {
            ++offPath_;
        } else {
            const std::size_t level = begin();
            frames_.push_back({isArray, 0, level});
        }
        lastEnd_ = input_.at;
        return true;
    }
    bool close() {
        if (offPath_ > 0) --offPath_;
        else frames_.pop_back();
        lastEnd_ = input_.at;
        return true;
    }

    std::string_view bytes_;
    Input input_; // input_.at: where the parser has read to
    const char* begin_;
    const char* end_;
    const char* lastEnd_; // where the last token read ended
    std::span<const std::string> path_;
    std::vector<std::optional<std::size_t>> indexes_; // of the components that name an element
    std::vector<std::optional<std::size_t>> found_;   // where the value `level` components deep starts
    std::vector<Frame> frames_;                       // of the containers on the path, and of the outermost off it
    std::size_t offPath_ = 0;                         // containers open within the outermost one off the path
    bool keyMatches_ = false;
};

std::size_t JsonReader::offsetOf(std::string_view bytes, std::span<const std::string> path) {
    return PathLocator(bytes, path).run();
}

// --- Reading ------------------------------------------------------------------------------------

bool JsonReader::read(std::string_view bytes, Json& root, int rootNode) {
    superseded_.clear();
    pass(bytes, root, rootNode);
    // A refusal may lie in an occurrence that a later one replaces, and a count past its limit
    // stops building, which hides the duplicates after it: so after a refusal, as after a
    // duplicate, the replaced occurrences are looked for, and when there are any the input is
    // read again without them.
    if (duplicateSeen_ || failure_ == Failure::refused) {
        std::vector<std::uint64_t> superseded;
        try {
            superseded = SupersededScan(*this, rootNode).run(bytes);
        } catch (const std::bad_alloc&) {
            // Keep what the first reading found.
        }
        if (!superseded.empty()) {
            root = Json();
            restart();
            superseded_ = std::move(superseded);
            pass(bytes, root, rootNode);
        }
    }
    if ((failure_ == Failure::refused || failure_ == Failure::tooDeep) && where_) {
        try {
            offset_ = offsetOf(bytes, *where_);
        } catch (const std::bad_alloc&) {
            offset_ = 0;
        }
    }
    // A failed document is left as far as it was built: its owner drops it, after whatever it
    // built from it (freeing a tree takes memory, which may just have run out).
    return failure_ == Failure::none;
}

void JsonReader::pass(std::string_view bytes, Json& root, int rootNode) {
    root_ = &root;
    rootNode_ = rootNode;
    resetPass();
    bool parsed = false;
    Input input;
    input_ = &input;
    try {
        parsed = parseThrough(bytes, input, this, [&] {
            // What the first attempt built and counted is forgotten.
            *root_ = Json();
            restart();
            resetPass();
        });
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
    input_ = nullptr;
    if (!pendingRefusal_.empty() && failure_ != Failure::outOfMemory) {
        // A count over its limit was found first; whatever came after is not what to tell.
        failure_ = Failure::refused;
        reason_ = std::move(pendingRefusal_);
        where_ = std::move(pendingWhere_);
        pendingRefusal_.clear();
    }
    if (failure_ == Failure::none && !parsed) {
        failure_ = Failure::syntax;
        reason_ = "syntax error";
    }
}

void JsonReader::resetPass() {
    frames_used_ = 0;
    memberNode_ = kSkip;
    memberNatural_ = kSkip;
    memberValue_ = nullptr;
    building_ = true;
    keysRead_ = 0;
    nextSuperseded_ = 0;
    duplicateSeen_ = false;
    pendingRefusal_.clear();
    pendingWhere_.clear();
    failure_ = Failure::none;
    reason_.clear();
    where_.reset();
    offset_ = 0;
}

std::vector<std::string> JsonReader::pathHere() const {
    std::vector<std::string> components;
    withPath([&](const CodingPath& path) { components = path.components(); });
    return components;
}

bool JsonReader::refuse(std::string reason, std::vector<std::string> where) {
    if (failure_ == Failure::none) {
        failure_ = Failure::refused;
        reason_ = std::move(reason);
        where_ = std::move(where);
    }
    return false;
}

bool JsonReader::refuseHere(std::string reason) { return refuse(std::move(reason), pathHere()); }

bool JsonReader::stopReading(std::string reason) {
    if (failure_ == Failure::none) {
        failure_ = Failure::refused;
        reason_ = std::move(reason);
        where_.reset();
    }
    return false;
}

bool JsonReader::outOfMemory() {
    failure_ = Failure::outOfMemory;
    reason_.clear();
    where_.reset();
    return false;
}

void JsonReader::stopBuilding(std::string reason) {
    if (!building_) return;
    building_ = false;
    pendingRefusal_ = std::move(reason);
    pendingWhere_ = pathHere();
}

int JsonReader::childNode(int node, std::string_view key) {
    if (node == kSkip || node == kScalar) return kSkip;
    return node == kAny ? kAny : memberNode(node, key);
}

int JsonReader::childNode(int node) {
    if (node == kSkip || node == kScalar) return kSkip;
    return node == kAny ? kAny : elementNode(node);
}

int JsonReader::nextNode(int* natural) {
    if (frames_used_ == 0) {
        if (natural) *natural = rootNode_;
        return rootNode_;
    }
    Frame& top = frames_[frames_used_ - 1];
    if (!top.isArray) {
        if (natural) *natural = memberNatural_;
        return memberNode_;
    }
    ++top.index; // from the largest value round to 0 for the first element
    // A value differs from its natural node only when it lies in an occurrence that a later one
    // replaces, and is then read past.
    const int node = childNode(top.node);
    if (natural) *natural = top.node == top.natural ? node : childNode(top.natural);
    return node;
}

Json* JsonReader::place(Json&& value) {
    if (frames_used_ == 0) {
        *root_ = std::move(value);
        return root_;
    }
    Frame& top = frames_[frames_used_ - 1];
    if (!top.value) return nullptr;
    if (top.isArray) {
        auto& elements = top.value->get_ref<Json::array_t&>();
        elements.push_back(std::move(value));
        return &elements.back();
    }
    if (!memberValue_) return nullptr;
    *memberValue_ = std::move(value);
    return memberValue_;
}

bool JsonReader::scalar(Json&& value, bool isNull) {
    try {
        const int node = nextNode();
        if (node == kSkip) return true;
        if (node > kAny && !began(node, isNull)) return false;
        if (inFollowed()) return followedScalar(node, value, memberHere());
        if (building_) place(std::move(value));
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool JsonReader::null() { return scalar(Json(), true); }
bool JsonReader::boolean(bool value) { return scalar(Json(value)); }
bool JsonReader::number_integer(std::int64_t value) { return scalar(Json(value)); }
bool JsonReader::number_unsigned(std::uint64_t value) { return scalar(Json(value)); }
bool JsonReader::number_float(double value, const std::string& /*text*/) { return scalar(Json(value)); }
bool JsonReader::binary(Json::binary_t& value) { return scalar(Json::binary(std::move(value))); }

bool JsonReader::string(std::string& value) {
    try {
        const int node = nextNode();
        if (node == kSkip) return true;
        if (node > kAny && !began(node, false)) return false;
        if (inFollowed()) return followedString(node, value, memberHere());
        if (!building_) return true;
        if (node > kAny && !readString(node, value)) return false;
        // The lexer clears its buffer before the next token, so the text can be taken.
        place(Json(std::move(value)));
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool JsonReader::open(bool isArray) {
    try {
        int natural = kSkip;
        const int node = nextNode(&natural);
        if (frames_used_ >= maxDepth_) {
            failure_ = Failure::tooDeep;
            where_ = pathHere();
            return false;
        }
        Json* value = nullptr;
        Json* standIn = nullptr;
        const bool withinFollowed = inFollowed();
        bool followed = withinFollowed && node != kSkip;
        if (node != kSkip) {
            if (node > kAny && !began(node, false)) return false;
            if (withinFollowed) {
                Json* tree = nullptr;
                if (!followedOpen(node, isArray, memberHere(), &tree)) return false;
                if (tree) {
                    followed = false;
                    *tree = isArray ? Json(Json::value_t::array) : Json(Json::value_t::object);
                    value = tree;
                }
            } else if (building_ && node > kAny && follows(node, isArray)) {
                followed = true;
                standIn = place(Json());
                if (!followedOpen(node, isArray, frames_used_ > 0 ? memberHere() : std::string_view(), nullptr))
                    return false;
            } else if (building_) {
                // A container where a scalar belongs is kept empty: its decoder refuses it by its type.
                value = place(isArray ? Json(Json::value_t::array) : Json(Json::value_t::object));
            }
        }
        if (frames_used_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[frames_used_++];
        frame.value = value;
        frame.node = node;
        frame.natural = natural;
        frame.followed = followed;
        frame.standIn = standIn;
        frame.isArray = isArray;
        frame.key.clear();
        frame.index = std::numeric_limits<std::size_t>::max();
        memberNode_ = kSkip;
        memberNatural_ = kSkip;
        memberValue_ = nullptr;
        // Content that nothing reads is skipped, as the scan for replaced members skips it (by the
        // natural node, so that both number the members alike).
        if (natural == kSkip || natural == kScalar || (isArray && childNode(natural) == kSkip))
            input_->skipContent(isArray ? '[' : '{', maxDepth_ - frames_used_ + 1);
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool JsonReader::close() {
    try {
        Frame& top = frames_[frames_used_ - 1];
        if (top.followed && !followedClose(top.node, top.standIn)) return false;
        if (top.value && building_ && top.node > kAny && !finished(top.node, *top.value)) return false;
        --frames_used_;
        memberValue_ = nullptr;
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool JsonReader::start_object(std::size_t /*length*/) { return open(false); }
bool JsonReader::end_object() { return close(); }
bool JsonReader::start_array(std::size_t /*length*/) { return open(true); }
bool JsonReader::end_array() { return close(); }

bool JsonReader::key(std::string& name) {
    try {
        Frame& top = frames_[frames_used_ - 1];
        const std::uint64_t number = keysRead_++;
        const bool replaced = nextSuperseded_ < superseded_.size() && superseded_[nextSuperseded_] == number;
        if (replaced) ++nextSuperseded_;
        top.key.assign(name);
        const int natural = childNode(top.natural, top.key);
        const int node = top.node == top.natural ? natural : kSkip;
        memberNode_ = replaced ? kSkip : node;
        memberNatural_ = natural;
        memberValue_ = nullptr;
        if (natural == kSkip) {
            input_->skipMemberValue(maxDepth_ - frames_used_);
            return true;
        }
        if (node != kSkip && building_ && top.value) {
            // A replaced occurrence is read past, but holds the member's place for the one that
            // replaces it, as the first occurrence does in a DOM.
            auto [member, added] = top.value->get_ref<Json::object_t&>().emplace(std::move(name));
            if (!replaced) {
                memberValue_ = &member->second;
                if (!added) duplicateSeen_ = true;
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

} // namespace kq
