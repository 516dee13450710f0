#include "coding/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>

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

// --- Members that a later one replaces --------------------------------------------------------

// Reads the input once without building anything and notes, in every object that the derived
// reader does not read past, each member that a later member of the same name replaces. Members
// are numbered as JsonReader::key numbers them.
class JsonReader::SupersededScan {
public:
    SupersededScan(JsonReader& reader, int rootNode) : reader_(reader), rootNode_(rootNode) {}

    std::vector<std::uint64_t> run(std::string_view bytes) {
        Json::sax_parse(bytes.begin(), bytes.end(), this);
        std::sort(found_.begin(), found_.end());
        return std::move(found_);
    }

    bool null() { return value(); }
    bool boolean(bool) { return value(); }
    bool number_integer(std::int64_t) { return value(); }
    bool number_unsigned(std::uint64_t) { return value(); }
    bool number_float(double, const std::string&) { return value(); }
    bool string(std::string&) { return value(); }
    bool binary(Json::binary_t&) { return value(); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        Frame& top = frames_[used_ - 1];
        const std::uint64_t number = keys_++;
        memberNode_ = reader_.childNode(top.node, name);
        if (memberNode_ == kSkip) return true;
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
    bool value() {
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
        return true;
    }
    bool close() {
        --used_;
        return true;
    }

    JsonReader& reader_;
    int rootNode_;
    std::vector<Frame> frames_;
    std::size_t used_ = 0;
    int memberNode_ = kSkip;
    std::uint64_t keys_ = 0;
    std::vector<std::uint64_t> found_;
};

// --- Where a value is ---------------------------------------------------------------------------

namespace {

// Bytes as an input iterator whose position its owner reads at any time: every copy moves the
// same position, so the parser's copy tells how far it has read.
class TrackedBytes {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    explicit TrackedBytes(const char** at) : at_(at) {}
    reference operator*() const { return **at_; }
    TrackedBytes& operator++() {
        ++*at_;
        return *this;
    }
    TrackedBytes operator++(int) {
        TrackedBytes before = *this;
        ++*at_;
        return before;
    }
    friend bool operator==(const TrackedBytes& a, const TrackedBytes& b) { return *a.at_ == *b.at_; }
    friend bool operator!=(const TrackedBytes& a, const TrackedBytes& b) { return *a.at_ != *b.at_; }

private:
    const char** at_;
};

// Follows one path through the input and notes where each value on it starts; a member written
// twice counts where it is written last, as the reader keeps it.
class PathLocator {
public:
    PathLocator(std::string_view bytes, std::span<const std::string> path)
        : begin_(bytes.data()), at_(bytes.data()), end_(bytes.data() + bytes.size()), lastEnd_(bytes.data()),
          path_(path), indexes_(path.size()), found_(path.size() + 1) {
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
        Json::sax_parse(TrackedBytes(&at_), TrackedBytes(&end_), this);
        for (std::size_t level = found_.size(); level-- > 0;)
            if (found_[level]) return *found_[level];
        return 0;
    }

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(std::int64_t) { return scalar(); }
    bool number_unsigned(std::uint64_t) { return scalar(); }
    bool number_float(double, const std::string&) { return scalar(); }
    bool string(std::string&) { return scalar(); }
    bool binary(Json::binary_t&) { return scalar(); }
    bool start_object(std::size_t) { return open(false); }
    bool start_array(std::size_t) { return open(true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        const Frame& top = frames_.back();
        keyMatches_ = top.level != kOff && top.level < path_.size() && name == path_[top.level];
        lastEnd_ = at_;
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    static constexpr std::size_t kOff = std::numeric_limits<std::size_t>::max();
    struct Frame {
        bool isArray;
        std::size_t next; // the index of the next element
        std::size_t level; // how many components of the path lead here, or kOff
    };

    // The value that begins now: how many components of the path lead to it (kOff when it is
    // off the path); notes where it starts when it is on it.
    std::size_t begin() {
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
        lastEnd_ = at_;
        return true;
    }
    bool open(bool isArray) {
        const std::size_t level = begin();
        frames_.push_back({isArray, 0, level});
        lastEnd_ = at_;
        return true;
    }
    bool close() {
        frames_.pop_back();
        lastEnd_ = at_;
        return true;
    }

    const char* begin_;
    const char* at_;
    const char* end_;
    const char* lastEnd_; // where the last token read ended
    std::span<const std::string> path_;
    std::vector<std::optional<std::size_t>> indexes_; // of the components that name an element
    std::vector<std::optional<std::size_t>> found_;   // where the value `level` components deep starts
    std::vector<Frame> frames_;
    bool keyMatches_ = false;
};

} // namespace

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
    frames_used_ = 0;
    memberNode_ = kSkip;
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
    bool parsed = false;
    try {
        parsed = Json::sax_parse(bytes.begin(), bytes.end(), this);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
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

int JsonReader::nextNode() {
    if (frames_used_ == 0) return rootNode_;
    Frame& top = frames_[frames_used_ - 1];
    if (!top.isArray) return memberNode_;
    ++top.index; // from the largest value round to 0 for the first element
    return childNode(top.node);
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
        const int node = nextNode();
        if (frames_used_ >= maxDepth_) {
            failure_ = Failure::tooDeep;
            where_ = pathHere();
            return false;
        }
        Json* value = nullptr;
        if (node != kSkip) {
            if (node > kAny && !began(node, false)) return false;
            // A container where a scalar belongs is kept empty: its decoder refuses it by its type.
            if (building_) value = place(isArray ? Json(Json::value_t::array) : Json(Json::value_t::object));
        }
        if (frames_used_ == frames_.size()) frames_.emplace_back();
        Frame& frame = frames_[frames_used_++];
        frame.value = value;
        frame.node = node;
        frame.isArray = isArray;
        frame.key.clear();
        frame.index = std::numeric_limits<std::size_t>::max();
        memberNode_ = kSkip;
        memberValue_ = nullptr;
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

bool JsonReader::close() {
    try {
        Frame& top = frames_[frames_used_ - 1];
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
        const int node = childNode(top.node, top.key);
        memberNode_ = replaced ? kSkip : node;
        memberValue_ = nullptr;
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
