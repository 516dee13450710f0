#pragma once

// One streaming reader for every JSON text that comes from outside (configuration files, ZIP
// entries, stored rows, drag payloads). It reads the bytes with nlohmann's SAX parser and builds
// only the values its caller keeps: a derived reader names the role (node) of every member and
// element, and a member it does not use is read past without building anything. Nesting is
// limited while reading; a derived reader may refuse more (counts, lengths), turn a finished
// value into model objects at once, or build them from the events themselves with no tree at all,
// so that no tree of the whole document is ever held.
//
// A member that the derived reader reads past, and the content of an object or array whose members
// or elements it reads past, are skipped below nlohmann's lexer, which would otherwise keep a
// skipped string whole (twice): the reader checks the text as nlohmann would and hands nlohmann a
// null (or an empty object or array) in its place. Text it cannot vouch for, or that nests too
// deep, goes to nlohmann as it is, so a syntax error is told exactly as nlohmann tells it.
//
// Values are kept as nlohmann's DOM parser keeps them: members in the order first written, and a
// member written twice takes the last value. Only that kept occurrence is built, checked and
// counted: when a reading meets a member written twice (or is refused, which may be for what a
// later occurrence replaces), the occurrences that later ones replace are found and the input is
// read once more without them. Documents without duplicates are read once.
//
// A refusal says where: the byte offset of the value it concerns (or of the deepest value on its
// path that the input holds), as a syntax error does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coding/Coding.h"

namespace kq {

class JsonReader {
public:
    // The role of a value, chosen by the derived reader. kSkip reads past the value without
    // building it; kAny keeps it whole; kScalar keeps a value that its decoder reads as a number,
    // string, boolean or null: an object or array there is kept empty (the decoder only tells that
    // it has the wrong type), its content read past. The derived reader's own nodes are above kAny.
    static constexpr int kScalar = -2;
    static constexpr int kSkip = -1;
    static constexpr int kAny = 0;

    enum class Failure { none, syntax, tooDeep, refused, outOfMemory };

    explicit JsonReader(std::size_t maxDepth) : maxDepth_(maxDepth) {}
    virtual ~JsonReader() = default;
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Reads `bytes` into `root` (which the reader's root node describes). False on failure, with
    // failure(), reason() and offset() telling why; `root` then holds what was built so far.
    bool read(std::string_view bytes, Json& root, int rootNode = kAny);

    Failure failure() const { return failure_; }
    // The reason of a syntax error (nlohmann's, without the text it last read) or of a refusal.
    const std::string& reason() const { return reason_; }
    // Where the failure is: the byte offset of a syntax error, or of the value a refusal or the
    // nesting limit concerns (0 when it concerns none).
    std::size_t offset() const { return offset_; }

    // The byte offset at which the value at `path` (components as CodingPath::components() gives
    // them) starts in `bytes`, its last occurrence where a member is written twice; when the
    // input has no such value, that of the deepest value on the path that it has. 0 for the root.
    static std::size_t offsetOf(std::string_view bytes, std::span<const std::string> path);

    // nlohmann's SAX interface.
    bool null();
    bool boolean(bool value);
    bool number_integer(std::int64_t value);
    bool number_unsigned(std::uint64_t value);
    bool number_float(double value, const std::string& text);
    bool string(std::string& value);
    bool binary(Json::binary_t& value);
    bool start_object(std::size_t length);
    bool key(std::string& name);
    bool end_object();
    bool start_array(std::size_t length);
    bool end_array();
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& /*lastToken*/, const Exception& error) {
        // A refusal stops the parser too; what stopped it first is what counts.
        if (failure_ != Failure::none) return false;
        failure_ = Failure::syntax;
        // nlohmann counts the bytes read, the offending one included (and not those skipped).
        offset_ = (position > 0 ? position - 1 : 0) + (input_ ? input_->shift : 0);
        reason_ = parseReason(error.what());
        return false;
    }

    // The reason in one of nlohmann's parse messages, without its prefix and without the text it
    // last read, which may be anything the input holds.
    static std::string parseReason(std::string_view what);

protected:
    // The node of member `key` of an object read as `node` (one of the derived reader's own).
    virtual int memberNode(int /*node*/, std::string_view /*key*/) { return kAny; }
    // The node of an element of an array read as `node` (one of the derived reader's own).
    virtual int elementNode(int /*node*/) { return kAny; }
    // A value of one of the derived reader's own nodes begins, built or not; `isNull` for a JSON
    // null. False refuses the input (after refuse()).
    virtual bool began(int /*node*/, bool /*isNull*/) { return true; }
    // A string value of one of the derived reader's own nodes, which the reader may change before
    // it is kept. False refuses the input (after refuse()).
    virtual bool readString(int /*node*/, std::string& /*value*/) { return true; }
    // An object or array of one of the derived reader's own nodes is complete in `value` (which
    // the reader may replace); only called for values that were built.
    virtual bool finished(int /*node*/, Json& /*value*/) { return true; }
    // The input is read again from its start: forget what the reading so far counted and built.
    virtual void restart() {}

    // An object or array of one of the derived reader's own nodes that the derived reader builds
    // itself from the events, rather than from a finished tree: nothing is built for it or within
    // it. Asked when it begins (after began()), while building.
    virtual bool follows(int /*node*/, bool /*isArray*/) { return false; }
    // The events of a followed value and of every value within it that is not read past: `member`
    // is the name of the member that the value is (empty for an element). began() is called for
    // them too; readString() is not. An object or array within a followed value may be built as a
    // tree after all: followedOpen then sets `tree` to where it goes (null for the outermost), and
    // finished() is told when it is complete.
    virtual bool followedOpen(int /*node*/, bool /*isArray*/, std::string_view /*member*/, Json** /*tree*/) {
        return true;
    }
    virtual bool followedScalar(int /*node*/, const Json& /*value*/, std::string_view /*member*/) { return true; }
    virtual bool followedString(int /*node*/, std::string& /*value*/, std::string_view /*member*/) { return true; }
    // `standIn` is where the followed value stands in the built tree (a null until it is replaced),
    // for the outermost followed value; null within it.
    virtual bool followedClose(int /*node*/, Json* /*standIn*/) { return true; }

    // Refuses the input with `reason`, about the value at `where` (components of its path);
    // returns false for the SAX call to return.
    bool refuse(std::string reason, std::vector<std::string> where);
    // The same about the value being read now.
    bool refuseHere(std::string reason);
    // Refuses the input without looking for a place, for a derived reader that reads it otherwise
    // then (nothing in the input is wrong).
    bool stopReading(std::string reason);
    bool outOfMemory();
    // From now on nothing is built and every value is read past, but nodes are still told by
    // began(), so that counts can be completed; the input is refused at the end with `reason`,
    // about the value being read now.
    void stopBuilding(std::string reason);
    bool building() const { return building_; }

    // Calls `use(const CodingPath&)` with the path of the value being read, or of the object or
    // array being finished.
    template <class Use>
    void withPath(Use&& use) const {
        pathFrom(0, frames_used_, CodingPath(), use);
    }
    template <class Use>
    void withPathOfContainer(Use&& use) const {
        pathFrom(0, frames_used_ > 0 ? frames_used_ - 1 : 0, CodingPath(), use);
    }

private:
    // The bytes that nlohmann reads: the input, but for a text the reader skipped, which it reads
    // as a short stand-in instead.
    struct Input {
        const char* at = nullptr;
        const char* end = nullptr;
        const char* resumeAt = nullptr; // where the input goes on after the stand-in
        const char* resumeEnd = nullptr;
        std::size_t shift = 0; // bytes skipped less those of the stand-ins
        // Reads `past` instead of the input up to `past`.
        void replace(const char* past, std::string_view standIn);
        // Skips the value that follows a member's name (from its ':'), or the content of the object
        // or array (`opened`) whose bracket was read, when it can vouch for the text and it nests at
        // most `levels` deep (the container opened already counting).
        bool skipMemberValue(std::size_t levels);
        bool skipContent(char opened, std::size_t levels);
    };
    class InputIterator;
    // The SAX parse of `bytes` into `sax`, through `input`: first by fastParse and, when that
    // cannot vouch for the text, by nlohmann's parser, after `reset()` forgot the first attempt.
    // With `toFirstError`, text that is plainly not JSON ends the parse there without nlohmann's
    // parser: for a reading that only follows the events up to where nlohmann's would stop.
    template <class Sax, class Reset>
    static bool parseThrough(std::string_view bytes, Input& input, Sax* sax, Reset&& reset, bool toFirstError = false);
    // Reads the input as nlohmann's SAX parser does, with the same events, values and skips, on
    // contiguous memory several times faster than nlohmann's lexer, which takes one character at
    // a time and keeps a copy of each. It reads only text that nlohmann reads without complaint
    // and gives up (unsure) at anything else (a syntax error, a number that nlohmann would write
    // otherwise than it reads, a byte order mark): nlohmann's parser then reads the input again,
    // so that what it refuses is refused and told as it tells it.
    // `invalid`: text nlohmann's parser refuses, where it refuses it, after the same events.
    enum class FastParse { done, stopped, invalid, unsure };
    template <class Sax>
    static FastParse fastParse(Input& input, Sax* sax);

    struct Frame {
        Json* value = nullptr; // null when not built
        int node = kSkip;
        int natural = kSkip;     // the node it has unless a later occurrence replaces it
        bool followed = false;   // built by the derived reader from the events
        Json* standIn = nullptr; // of the outermost followed value
        bool isArray = false;
        std::string key;       // the member being read, in an object
        std::size_t index = 0; // the element being read, in an array
    };
    class SupersededScan;
    class PathLocator;

    template <class Use>
    void pathFrom(std::size_t at, std::size_t levels, const CodingPath& path, Use& use) const {
        if (at == levels) {
            use(path);
            return;
        }
        const Frame& frame = frames_[at];
        if (frame.isArray) pathFrom(at + 1, levels, path / frame.index, use);
        else pathFrom(at + 1, levels, path / std::string_view(frame.key), use);
    }
    std::vector<std::string> pathHere() const;

    // The node of a member or an element of a value read as `node`.
    int childNode(int node, std::string_view key);
    int childNode(int node);

    // One reading of the whole input.
    void pass(std::string_view bytes, Json& root, int rootNode);
    // The state of a reading as it begins.
    void resetPass();
    // The node of the value that begins now (and its natural node, when asked).
    int nextNode(int* natural = nullptr);
    // Whether the value that begins now lies in a followed value, and the name of its member.
    bool inFollowed() const { return frames_used_ > 0 && frames_[frames_used_ - 1].followed; }
    std::string_view memberHere() const {
        const Frame& top = frames_[frames_used_ - 1];
        return top.isArray ? std::string_view() : std::string_view(top.key);
    }
    // Stores a scalar value where the value that begins now goes.
    bool scalar(Json&& value, bool isNull = false);
    // Places a built value; returns where it now is.
    Json* place(Json&& value);
    bool open(bool isArray);
    bool close();

    std::size_t maxDepth_;
    Json* root_ = nullptr;
    int rootNode_ = kAny;
    // Frames are reused, so their keys keep their capacity.
    std::vector<Frame> frames_;
    std::size_t frames_used_ = 0;
    Input* input_ = nullptr;
    int memberNode_ = kSkip; // of the member whose key was read last
    int memberNatural_ = kSkip;
    Json* memberValue_ = nullptr; // where that member's value goes, when built
    bool building_ = true;
    // Members are numbered in the order their keys are read, over the whole input. Those that a
    // later member of the same object replaces, in that order, are read past.
    std::uint64_t keysRead_ = 0;
    std::vector<std::uint64_t> superseded_;
    std::size_t nextSuperseded_ = 0;
    bool duplicateSeen_ = false;
    std::string pendingRefusal_;
    std::vector<std::string> pendingWhere_;
    Failure failure_ = Failure::none;
    std::string reason_;
    std::optional<std::vector<std::string>> where_;
    std::size_t offset_ = 0;
};

} // namespace kq
