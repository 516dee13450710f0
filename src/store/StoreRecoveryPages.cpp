/*
 * Finds configuration rows in an SQLite file without SQLite, by scanning its pages for table leaf
 * cells whose records have the expected columns. The constructor first works out which pages the
 * write-ahead log has committed, then tries one page layout after another until a walk yields
 * rows. That walk leaves behind the page size, page count and choice of log that the later reads
 * use, so a row's page and cell mean something only under the layout that found it. A row keeps
 * the place of its coding, not the coding itself, which is read from the files when asked for.
 */
#include "store/StoreRecoveryPages.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "store/CodingParts.h"

namespace kq {

namespace fs = std::filesystem;

namespace {

constexpr unsigned char tableLeafPage = 0x0D;

std::uint32_t bigEndian32(const unsigned char* at) {
    return (std::uint32_t(at[0]) << 24) | (std::uint32_t(at[1]) << 16) | (std::uint32_t(at[2]) << 8) | at[3];
}

// SQLite's variable-length integer at `at`, not reading past `end`; nothing when it runs past it.
std::optional<std::uint64_t> varint(const unsigned char* at, const unsigned char* end, std::size_t& length) {
    // Each of the first eight bytes gives seven bits, and its high bit says whether another
    // follows. A ninth gives all eight, so 8 * 7 + 8 fills 64 bits. The bytes 81 00 read as (1 <<
    // 7) | 0 = 128, with length 2. When nothing is returned, `length` keeps its earlier value.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        if (at + i >= end) return std::nullopt;
        if (i == 8) {
            value = (value << 8) | at[i];
            length = 9;
            return value;
        }
        value = (value << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80)) {
            length = i + 1;
            return value;
        }
    }
    return std::nullopt;
}

// The size in the record's body of a column of serial type `type`.
std::uint64_t columnBytes(std::uint64_t type) {
    // Type 5 is an integer of 6 bytes, 6 one of 8, and 7 a float of 8. NULL (0) and the constants
    // 0 and 1 (types 8 and 9) take no room in the body.
    static constexpr std::uint64_t integers[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 10) return integers[type];
    if (type < 12) return 0; // reserved types: a record holding one is not ours
    // From 12 on, even types are blobs and odd ones text, with the length folded into the type: 22
    // and 23 both give 5 bytes, 12 and 13 both give none.
    return (type - 12) / 2;
}

// NULL (0) and the float (7) are left out, so a record with either where an integer belongs is not
// taken for a configuration.
bool isInteger(std::uint64_t type) { return (type >= 1 && type <= 6) || type == 8 || type == 9; }
bool isText(std::uint64_t type) { return type >= 13 && type % 2 == 1; }

std::int64_t integerValue(std::uint64_t type, const unsigned char* at) {
    if (type == 8) return 0;
    if (type == 9) return 1;
    const std::uint64_t bytes = columnBytes(type);
    // Starting from all ones when the sign bit is set extends the sign of a short integer: the two
    // bytes FF FE give -2. This looks at the first byte before the size is known, so `type` must
    // have passed isInteger, and 8 and 9 must return above.
    std::uint64_t value = (at[0] & 0x80) ? ~std::uint64_t(0) : 0;
    for (std::uint64_t i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return static_cast<std::int64_t>(value);
}

class PageFile {
public:
    explicit PageFile(const fs::path& file) : in_(file, std::ios::binary) {}
    bool read(std::uint64_t offset, unsigned char* into, std::size_t bytes) {
        // A read past the end leaves the stream in a failed state in which seekg does nothing.
        // Without the clear, one page that cannot be read would fail the reads after it too.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        return static_cast<bool>(in_.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(bytes)));
    }

private:
    std::ifstream in_;
};

// SQLite's checksum of a write-ahead log, over `bytes` (a multiple of 8) continuing `sums`, in the
// byte order the log's magic number gives.
void logChecksum(bool bigEndianWords, const unsigned char* at, std::size_t bytes, std::uint32_t sums[2]) {
    const auto word = [bigEndianWords](const unsigned char* w) {
        return bigEndianWords
                   ? bigEndian32(w)
                   : (std::uint32_t(w[3]) << 24) | (std::uint32_t(w[2]) << 16) | (std::uint32_t(w[1]) << 8) | w[0];
    };
    std::uint32_t s1 = sums[0], s2 = sums[1];
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        // Each sum takes in the other, so the two additions must stay in this order. Wrapping at
        // 32 bits is part of the checksum.
        s1 += word(at + i) + s2;
        s2 += word(at + i + 4) + s1;
    }
    sums[0] = s1;
    sums[1] = s2;
}

} // namespace

// Gives, for each page the log has committed, where its newest committed content starts. A log
// that is absent, too short, has a header that does not check, or holds no commit gives nothing,
// and the walk then reads the file alone.
std::optional<StorePageWalk::LogCommits> StorePageWalk::readCommits(const fs::path& log) {
    if (log.empty()) return std::nullopt;
    std::error_code error;
    const std::uint64_t size = fs::file_size(log, error);
    if (error || size < 32) return std::nullopt;
    PageFile in(log);
    unsigned char header[32] = {};
    if (!in.read(0, header, sizeof header)) return std::nullopt;
    const std::uint32_t magic = bigEndian32(header);
    // The two magic numbers differ only in their lowest bit, which picks the byte order of the
    // checksum's words. The header's own fields are big-endian either way.
    if ((magic & 0xFFFFFFFEu) != 0x377f0682u || bigEndian32(header + 4) != 3007000u) return std::nullopt;
    const bool bigEndianWords = (magic & 1) != 0;
    const std::uint32_t pageSize = bigEndian32(header + 8);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return std::nullopt;
    std::uint32_t sums[2] = {0, 0};
    // The sums cover the first 24 bytes and are stored in the last 8. They are not reset
    // afterwards: each frame's checksum continues from the one before, so nothing after a bad
    // frame can be checked.
    logChecksum(bigEndianWords, header, 24, sums);
    if (sums[0] != bigEndian32(header + 24) || sums[1] != bigEndian32(header + 28)) return std::nullopt;

    // Frames are taken up to the last commit before the first that does not hold: another salt
    // (a frame of the log before it was started over) or a checksum that fails.
    LogCommits commits;
    commits.pageSize = pageSize;
    // Pages written since the last commit wait here; those still here at the end belong to a
    // transaction that never committed and are dropped.
    std::map<std::uint32_t, std::uint64_t> uncommitted;
    std::vector<unsigned char> frame(24 + std::size_t(pageSize));
    // A frame is a 24-byte header and one page, so with pages of 4096 bytes frames start at 32,
    // 4152 and 8272. A last frame that is cut short is not taken.
    for (std::uint64_t at = 32; at + frame.size() <= size; at += frame.size()) {
        if (!in.read(at, frame.data(), frame.size())) break;
        const std::uint32_t page = bigEndian32(frame.data());
        if (page == 0 || std::memcmp(frame.data() + 8, header + 16, 8) != 0) break;
        // Only the first 8 bytes of the frame's header and the page are summed; the salt and the
        // stored sums between them are not.
        logChecksum(bigEndianWords, frame.data(), 8, sums);
        logChecksum(bigEndianWords, frame.data() + 24, pageSize, sums);
        if (sums[0] != bigEndian32(frame.data() + 16) || sums[1] != bigEndian32(frame.data() + 20)) break;
        uncommitted[page] = at + 24;
        // This field is nonzero only in the frame that ends a commit, where it gives the
        // database's size in pages. A later frame of the same page replaces the earlier offset.
        if (const std::uint32_t pagesAfter = bigEndian32(frame.data() + 4); pagesAfter != 0) {
            for (const auto& [number, offset] : uncommitted) commits.frames[number] = offset;
            uncommitted.clear();
            commits.pages = pagesAfter;
        }
    }
    if (commits.pages == 0) return std::nullopt;
    return commits;
}

// The pages of the file, with the log's over them when the walk reads it.
class StorePageWalk::Pages {
public:
    Pages(const StorePageWalk& walk) : walk_(walk), file_(walk.file_), log_(walk.log_) {}
    bool read(std::uint32_t number, unsigned char* into) {
        if (number < 1 || number > walk_.pages_) return false;
        // The log's copy goes first, since the file may still hold the page as it was before the
        // commit.
        if (walk_.readLog_) {
            const auto frame = walk_.commits_->frames.find(number);
            if (frame != walk_.commits_->frames.end()) return log_.read(frame->second, into, walk_.pageSize_);
        }
        return file_.read(std::uint64_t(number - 1) * walk_.pageSize_, into, walk_.pageSize_);
    }

private:
    const StorePageWalk& walk_;
    PageFile file_;
    PageFile log_;
};

StorePageWalk::StorePageWalk(const fs::path& file, const fs::path& log)
    : file_(file), log_(log), commits_(readCommits(log)) {
    std::error_code error;
    fileSize_ = fs::file_size(file, error);
    if (error) fileSize_ = 0;
    // A file shorter than the smallest page is still worth a walk when the log has commits, as the
    // pages may be in the log.
    if (fileSize_ < 512 && !commits_) return;
    unsigned char header[100] = {};
    {
        PageFile in(file);
        // A header read only in part is wiped, so it cannot pass the comparisons below.
        if (!in.read(0, header, sizeof header)) std::fill(std::begin(header), std::end(header), 0);
    }
    std::vector<std::pair<unsigned, unsigned>> layouts; // page size, bytes reserved per page
    const auto add = [&layouts](unsigned size, unsigned reserved) {
        if (std::find(layouts.begin(), layouts.end(), std::make_pair(size, reserved)) == layouts.end())
            layouts.emplace_back(size, reserved);
    };
    // The log's pages are of the database's size.
    if (commits_) add(commits_->pageSize, std::memcmp(header, "SQLite format 3", 16) == 0 ? header[20] : 0u);
    if (std::memcmp(header, "SQLite format 3", 16) == 0) {
        // 65536 does not fit in the two bytes, so the format writes it as 1.
        const unsigned given = (unsigned(header[16]) << 8) | header[17];
        const unsigned stated = given == 1 ? 65536 : given;
        if (stated >= 512 && stated <= 65536 && (stated & (stated - 1)) == 0 && header[20] < stated - 480)
            add(stated, header[20]);
    }
    // Guesses for a header that is lost or wrong, after the sizes the files themselves give.
    for (unsigned size : {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u}) add(size, 0u);
    for (const auto& [size, reserved] : layouts)
        if (reserved < size - 480 && walk(size, reserved)) return;
}

StorePageWalk::~StorePageWalk() = default;

// Tries one layout and returns whether it gave any row. The members set here must be in place
// before Pages or payload is used, because both read them.
bool StorePageWalk::walk(unsigned pageSize, unsigned reserved) {
    pageSize_ = pageSize;
    usable_ = pageSize - reserved;
    rows_.clear();
    // With pages of another size, the log's offsets and page count would not fit this layout, so
    // the file is then read alone.
    readLog_ = commits_ && commits_->pageSize == pageSize;
    const std::uint64_t pages = readLog_ ? commits_->pages : fileSize_ / pageSize;
    pages_ = pages;
    if (pages < 2 || pages > 0xffffffffu) return false;
    Pages in(*this);

    // Pages on the free list keep what they held before they were freed: rows deleted or saved
    // over since. They are skipped when the header still names the list.
    std::set<std::uint32_t> free;
    {
        std::vector<unsigned char> first(pageSize);
        const unsigned char* header = first.data();
        if (in.read(1, first.data()) && std::memcmp(header, "SQLite format 3", 16) == 0) {
            std::vector<unsigned char> trunk(pageSize);
            std::uint32_t next = bigEndian32(header + 32);
            // Each trunk page names the next one first, then a count and that many free pages. The
            // insert fails on a page already seen, which ends a damaged list that loops.
            for (std::uint64_t hops = 0; next >= 1 && next <= pages && hops < pages && free.insert(next).second;
                 ++hops) {
                if (!in.read(next, trunk.data())) break;
                // The count is capped at what fits after the two leading numbers, 4096 / 4 - 2 =
                // 1022, so a damaged one cannot lead past the page.
                const std::uint32_t leaves = std::min<std::uint32_t>(bigEndian32(trunk.data() + 4), usable_ / 4 - 2);
                for (std::uint32_t i = 0; i < leaves; ++i) free.insert(bigEndian32(trunk.data() + 8 + 4 * i));
                next = bigEndian32(trunk.data());
            }
        }
    }

    std::map<std::string, Row> byId;
    parts_.clear();
    std::vector<unsigned char> page(pageSize);
    // Page 1 is left out: it begins with the file's header, and its table is SQLite's own schema.
    for (std::uint32_t number = 2; number <= pages; ++number) {
        if (free.count(number)) continue;
        if (!in.read(number, page.data())) break;
        if (page[0] != tableLeafPage) continue;
        const unsigned cells = (unsigned(page[3]) << 8) | page[4];
        // The array of cell offsets starts at byte 8 with two bytes per cell. A count that would
        // run past the usable part means this is no real leaf page.
        if (8 + 2 * cells > usable_) continue;
        for (unsigned c = 0; c < cells; ++c) {
            const unsigned cell = (unsigned(page[8 + 2 * c]) << 8) | page[9 + 2 * c];
            if (cell < 8 || cell >= usable_) continue;
            // The record's header and its first columns; the coding is read when asked for.
            std::uint64_t total = 0;
            const auto head = payload(number, cell, 64, &total);
            if (!head || head->empty()) continue;
            const auto* bytes = reinterpret_cast<const unsigned char*>(head->data());
            const unsigned char* end = bytes + head->size();
            std::size_t length = 0;
            const auto headerSize = varint(bytes, end, length);
            if (!headerSize || *headerSize > head->size() || *headerSize > total) continue;
            std::vector<std::uint64_t> types;
            // Reading stops at seven types, one more than the longest record looked for, so a
            // longer record matches none of the shapes below.
            for (std::size_t at = length; at < *headerSize && types.size() < 7;) {
                const auto type = varint(bytes + at, bytes + *headerSize, length);
                if (!type) break;
                types.push_back(*type);
                at += length;
            }
            std::uint64_t sum = *headerSize;
            for (const std::uint64_t type : types) sum += columnBytes(type);
            // The header and the columns must add up to exactly the payload's size. This is what
            // keeps stray bytes, or pages cut at the wrong size, from passing as rows.
            if (sum != total || types.size() < 4) continue;
            // A configuration kept whole; one kept in parts, its serial (the row's number) stored
            // as NULL first; or a part of one.
            const bool whole =
                types.size() == 4 && isText(types[0]) && isText(types[1]) && isInteger(types[2]) && types[3] >= 12;
            const bool inParts = types.size() == 6 && types[0] == 0 && isText(types[1]) && isText(types[2]) &&
                                 isInteger(types[3]) && isText(types[4]) && types[5] >= 12;
            const bool part = types.size() == 4 && isInteger(types[0]) && isInteger(types[1]) && isInteger(types[2]) &&
                              types[3] >= 12;
            if (!whole && !inParts && !part) continue;
            // The bytes before the last column, which is the coding. With a 6-byte header, an id
            // of 36 bytes, a name of 40 and a 6-byte time, that is 88, more than the 64 already
            // read, so the front is read again at that length.
            std::uint64_t prefix = *headerSize;
            for (std::size_t i = 0; i + 1 < types.size(); ++i) prefix += columnBytes(types[i]);
            const auto front = prefix <= head->size() ? head : payload(number, cell, prefix);
            if (!front || front->size() < prefix) continue;
            const auto* fields = reinterpret_cast<const unsigned char*>(front->data()) + *headerSize;
            std::int64_t rowid = 0;
            {
                const unsigned char* start = page.data() + cell;
                varint(start, page.data() + usable_, length); // the payload's size
                if (const auto value = varint(start + length, page.data() + usable_, length))
                    rowid = static_cast<std::int64_t>(*value);
            }
            if (part) {
                const std::int64_t serial = integerValue(types[0], fields);
                const unsigned char* at = fields + columnBytes(types[0]);
                const std::int64_t partNumber = integerValue(types[1], at);
                // Part numbers start at 1 and must fit the 32-bit key, or the cast below would
                // turn one part into another.
                if (partNumber < 1 || partNumber > std::int64_t(0xffffffff)) continue;
                const PartCell found{rowid, integerValue(types[2], at + columnBytes(types[1])), columnBytes(types[3]),
                                     number, cell};
                // The same part can turn up in more than one cell. The later save wins, then the
                // higher row number; on a full tie the first one found stays.
                auto [kept, added] = parts_.try_emplace({serial, static_cast<std::uint32_t>(partNumber)}, found);
                if (!added && (found.savedAt > kept->second.savedAt ||
                               (found.savedAt == kept->second.savedAt && found.rowid > kept->second.rowid)))
                    kept->second = found;
                continue;
            }
            const std::size_t first = inParts ? 1 : 0; // the id's column
            const unsigned char* at = fields;
            const std::uint64_t idBytes = columnBytes(types[first]);
            const std::uint64_t nameBytes = columnBytes(types[first + 1]);
            Row row;
            row.rowid = rowid;
            row.id.assign(reinterpret_cast<const char*>(at), idBytes);
            row.name.assign(reinterpret_cast<const char*>(at + idBytes), nameBytes);
            row.savedAt = integerValue(types[first + 2], at + idBytes + nameBytes);
            row.codingBytes = columnBytes(types.back());
            if (inParts) {
                const unsigned char* places = at + idBytes + nameBytes + columnBytes(types[first + 2]);
                row.places.emplace(reinterpret_cast<const char*>(places), columnBytes(types[first + 3]));
                row.restBytes = row.codingBytes;
            }
            row.page = number;
            row.cell = cell;
            // One row is kept per id, by the same rule as for parts: the later save, then the
            // higher row number.
            auto [kept, added] = byId.try_emplace(row.id, row);
            if (!added && (row.savedAt > kept->second.savedAt ||
                           (row.savedAt == kept->second.savedAt && row.rowid > kept->second.rowid)))
                kept->second = std::move(row);
        }
    }
    // This waits until the whole file has been scanned, since a row's parts may lie on later
    // pages. A rest of 300 bytes with parts of 1000 and 2000 gives 3300; a part that was not found
    // adds nothing.
    for (auto& entry : byId) {
        Row& row = entry.second;
        // A coding kept in parts is as large as its rest and the parts found of it.
        if (row.places)
            if (const auto places = readPlaces(*row.places, row.restBytes))
                for (const PartPlace& place : *places)
                    if (const auto found = parts_.find({row.rowid, place.number}); found != parts_.end())
                        row.codingBytes += found->second.bytes;
        rows_.push_back(std::move(row));
    }
    if (rows_.empty()) readLog_ = false;
    return !rows_.empty();
}

// Returns the first `upTo` bytes of a cell's payload, or all of it when it is shorter, and puts
// its full size in `total`. A result is never shorter than that: a chain that breaks off gives
// nothing.
std::optional<std::string> StorePageWalk::payload(std::uint32_t pageNumber, std::uint32_t cell, std::uint64_t upTo,
                                                  std::uint64_t* total) const {
    Pages in(*this);
    std::vector<unsigned char> page(pageSize_);
    if (!in.read(pageNumber, page.data())) return std::nullopt;
    const unsigned char* end = page.data() + usable_;
    const unsigned char* at = page.data() + cell;
    std::size_t length = 0;
    const auto size = varint(at, end, length);
    if (!size) return std::nullopt;
    at += length;
    if (!varint(at, end, length)) return std::nullopt; // the row's number
    at += length;
    if (total) *total = *size;

    // How much of the payload the cell keeps on its page; the rest is on a chain of overflow pages.
    const std::uint64_t most = usable_ - 35;
    std::uint64_t local = *size;
    if (*size > most) {
        const std::uint64_t least = ((usable_ - 12) * 32 / 255) - 23;
        const std::uint64_t tail = least + ((*size - least) % (usable_ - 4));
        local = tail <= most ? tail : least;
    }
    const std::uint64_t wanted = std::min(upTo, *size);
    if (at + std::min(local, wanted) > end) return std::nullopt;
    std::string out;
    // The size comes from the file and may be damaged, so an amount that cannot be reserved counts
    // as an unreadable row and does not end the walk.
    try {
        out.reserve(static_cast<std::size_t>(wanted));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    out.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(std::min(local, wanted)));
    // A short read that the cell itself can satisfy ends here, without following the overflow
    // chain.
    if (out.size() >= wanted) return out;
    if (at + local + 4 > end) return std::nullopt;
    std::uint32_t next = bigEndian32(at + local);
    const std::uint64_t pages = pages_;
    std::uint64_t hops = 0;
    while (out.size() < wanted) {
        // Page 0 ends a chain and page 1 is never part of one, so either means the payload is cut
        // short. Counting the hops ends a chain that loops.
        if (next < 2 || next > pages || ++hops > pages) return std::nullopt;
        if (!in.read(next, page.data())) return std::nullopt;
        // The first four bytes of an overflow page name the next one, which leaves usable_ - 4 for
        // content.
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(usable_ - 4, wanted - out.size()));
        out.append(reinterpret_cast<const char*>(page.data() + 4), take);
        next = bigEndian32(page.data());
    }
    return out;
}

// The coding is the record's last column, so it is the last `bytes` bytes of the payload: with
// 1052 in all and a coding of 1000, it starts at 52. The whole payload has to be read to get
// there.
std::optional<std::string> StorePageWalk::tail(std::uint32_t page, std::uint32_t cell, std::uint64_t bytes) const {
    std::uint64_t total = 0;
    auto whole = payload(page, cell, ~std::uint64_t(0), &total);
    if (!whole || whole->size() != total || bytes > total) return std::nullopt;
    return whole->substr(whole->size() - static_cast<std::size_t>(bytes));
}

// Looks only at whether the walk found a cell for each part. The text is not read, so coding can
// still fail on a broken overflow chain after this returns true.
bool StorePageWalk::hasEveryPart(const Row& row) const {
    if (!row.places) return true;
    const auto places = readPlaces(*row.places, row.restBytes);
    if (!places) return false;
    return std::all_of(places->begin(), places->end(), [&](const PartPlace& place) {
        return parts_.contains({row.rowid, place.number});
    });
}

std::optional<std::string> StorePageWalk::part(std::int64_t serial, std::uint32_t number) const {
    const auto found = parts_.find({serial, number});
    if (found == parts_.end()) return std::nullopt;
    return tail(found->second.page, found->second.cell, found->second.bytes);
}

// Puts a coding kept in parts together again, or returns the last column as it is for one kept
// whole. One missing or unreadable part gives nothing, so a coding with a gap is never returned.
std::optional<std::string> StorePageWalk::coding(const Row& row) const {
    const std::uint64_t restBytes = row.places ? row.restBytes : row.codingBytes;
    std::optional<std::string> rest = tail(row.page, row.cell, restBytes);
    if (!rest || !row.places) return rest;
    const auto places = readPlaces(*row.places, rest->size());
    if (!places) return std::nullopt;
    std::string coding;
    std::size_t from = 0;
    // Each part goes in at its offset in the rest: "abcdef" with "XX" at 2 and "YY" at 4 becomes
    // "abXXcdYYef". The subtraction needs the places in ascending order.
    for (const PartPlace& place : *places) {
        const std::optional<std::string> text = part(row.rowid, place.number);
        if (!text) return std::nullopt;
        coding.append(*rest, from, place.at - from);
        coding += *text;
        from = place.at;
    }
    // What follows the last part, or the whole rest when there are no places.
    coding.append(*rest, from);
    return coding;
}

} // namespace kq
