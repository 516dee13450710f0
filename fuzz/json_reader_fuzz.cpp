// The same bytes through the reader and through nlohmann's parser, which the reader stands in for:
// both take them or both refuse them; what is taken is the same value, and a syntax error has
// nlohmann's reason and byte offset. Read twice: kept whole, and by a reader that passes over
// members (which its own tokenizer skips below nlohmann's lexer) and keeps containers empty where
// it wants a plain value, which changes what is built but never the verdict nor the refusal.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "coding/JsonReader.h"
#include "model/Limits.h"

using namespace kq;

namespace {

// Members whose name starts with 's' are passed over, those starting with 'v' read as plain
// values; every other value is read as the same node again, so the rule holds at every level.
class PassingReader : public JsonReader {
public:
    static constexpr int kNode = 1;
    PassingReader() : JsonReader(maxConfigurationDepth) {}

protected:
    int memberNode(int, std::string_view key) override {
        if (key.starts_with('s')) return kSkip;
        if (key.starts_with('v')) return kScalar;
        return kNode;
    }
    int elementNode(int) override { return kNode; }
};

// `value` as PassingReader builds it from nlohmann's tree: members passed over left out,
// containers read as plain values kept empty.
void passedOver(Json& value) {
    if (value.is_array()) {
        for (Json& element : value) passedOver(element);
        return;
    }
    if (!value.is_object()) return;
    Json kept = Json::object();
    for (auto& [key, member] : value.items()) {
        if (key.starts_with('s')) continue;
        if (key.starts_with('v') && member.is_structured()) {
            kept[key] = member.is_array() ? Json::array() : Json::object();
            continue;
        }
        passedOver(member);
        kept[key] = std::move(member);
    }
    value = std::move(kept);
}

// nlohmann's verdict on the bytes: the value, or the reason and offset of what it refused.
struct Verdict {
    bool taken = false;
    Json value;
    std::string reason;
    std::size_t offset = 0;
    bool hasOffset = false;
};

Verdict nlohmannVerdict(std::string_view bytes) {
    Verdict verdict;
    try {
        verdict.value = Json::parse(bytes);
        verdict.taken = true;
    } catch (const Json::parse_error& error) {
        verdict.reason = JsonReader::parseReason(error.what());
        verdict.hasOffset = error.byte > 0;
        if (verdict.hasOffset) verdict.offset = error.byte - 1;
    } catch (const Json::out_of_range& error) {
        verdict.reason = JsonReader::parseReason(error.what());
    }
    return verdict;
}

// The reader's refusal against nlohmann's: a syntax error as nlohmann words and places it; text
// nested past the limit only where nlohmann, which has no limit, goes on past that place.
void compareRefusal(const JsonReader& reader, const Verdict& verdict, std::string_view which) {
    const std::string what(which);
    if (reader.failure() == JsonReader::Failure::tooDeep) {
        if (!verdict.taken && verdict.hasOffset)
            fuzz::check(verdict.offset > reader.offset(), what + ": nesting refused only before nlohmann's error");
        return;
    }
    if (reader.failure() == JsonReader::Failure::outOfMemory) return;
    fuzz::check(reader.failure() == JsonReader::Failure::syntax, what + ": only syntax is refused");
    fuzz::check(!verdict.taken, what + ": refuses only what nlohmann refuses");
    fuzz::check(reader.reason() == verdict.reason,
                what + ": nlohmann's reason \"" + verdict.reason + "\", not \"" + reader.reason() + "\"");
    if (verdict.hasOffset) fuzz::check(reader.offset() == verdict.offset, what + ": nlohmann's offset");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietDiagnostics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    JsonReader whole(maxConfigurationDepth);
    Json read;
    const bool taken = whole.read(bytes, read);
    // A tree nested past the limit is never built (nor dumped) here: nlohmann is asked only then.
    if (!taken && whole.failure() == JsonReader::Failure::tooDeep) {
        const bool accepted = Json::accept(bytes);
        if (accepted) return 0;
    }
    const Verdict verdict = nlohmannVerdict(bytes);
    if (taken) {
        fuzz::check(verdict.taken, "the reader takes only what nlohmann takes");
        fuzz::check(read.dump() == verdict.value.dump(), "the value read is nlohmann's");
    } else {
        compareRefusal(whole, verdict, "kept whole");
    }

    PassingReader passing;
    Json passed;
    if (passing.read(bytes, passed, PassingReader::kNode)) {
        fuzz::check(verdict.taken, "passing over, the reader takes only what nlohmann takes");
        Json expected = verdict.value;
        passedOver(expected);
        fuzz::check(passed.dump() == expected.dump(), "passing over, the value read is nlohmann's less what it passed");
    } else if (passing.failure() != JsonReader::Failure::tooDeep || !taken) {
        compareRefusal(passing, verdict, "passing over");
    }
    return 0;
}
