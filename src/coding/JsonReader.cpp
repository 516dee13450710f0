#include "coding/JsonReader.h"

#include <limits>
#include <new>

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

bool JsonReader::read(std::string_view bytes, Json& root, int rootNode) {
    root_ = &root;
    rootNode_ = rootNode;
    frames_used_ = 0;
    memberNode_ = kSkip;
    memberValue_ = nullptr;
    building_ = true;
    pendingRefusal_.clear();
    failure_ = Failure::none;
    reason_.clear();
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
        pendingRefusal_.clear();
    }
    if (failure_ == Failure::none && !parsed) {
        failure_ = Failure::syntax;
        reason_ = "syntax error";
    }
    // A failed document is left as far as it was built: its owner drops it, after whatever it
    // built from it (freeing a tree takes memory, which may just have run out).
    return failure_ == Failure::none;
}

bool JsonReader::refuse(std::string reason) {
    if (failure_ == Failure::none) {
        failure_ = Failure::refused;
        reason_ = std::move(reason);
    }
    return false;
}

bool JsonReader::outOfMemory() {
    failure_ = Failure::outOfMemory;
    reason_.clear();
    return false;
}

void JsonReader::stopBuilding(std::string reason) {
    if (!building_) return;
    building_ = false;
    pendingRefusal_ = std::move(reason);
}

int JsonReader::nextNode() {
    if (frames_used_ == 0) return rootNode_;
    Frame& top = frames_[frames_used_ - 1];
    if (!top.isArray) return memberNode_;
    ++top.index; // from the largest value round to 0 for the first element
    return top.node == kSkip ? kSkip : elementNode(top.node);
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
        if (!began(node, isNull)) return false;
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
        if (!began(node, false)) return false;
        if (!building_) return true;
        const Frame* top = frames_used_ > 0 ? &frames_[frames_used_ - 1] : nullptr;
        const std::string_view key = top && !top->isArray ? std::string_view(top->key) : std::string_view();
        if (!readString(node, key, value)) return false;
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
            return false;
        }
        Json* value = nullptr;
        if (node != kSkip) {
            if (!began(node, false)) return false;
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
        if (top.value && building_ && top.node != kSkip && !finished(top.node, *top.value)) return false;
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
        top.key.assign(name);
        memberNode_ = top.node == kSkip ? kSkip : memberNode(top.node, top.key);
        memberValue_ = nullptr;
        if (memberNode_ != kSkip && building_ && top.value)
            memberValue_ = &top.value->get_ref<Json::object_t&>()[std::move(name)];
        return true;
    } catch (const std::bad_alloc&) {
        return outOfMemory();
    }
}

} // namespace kq
