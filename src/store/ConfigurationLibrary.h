#pragma once

// The configurations of the store as the window lists them: every row's id and name, in display
// order, and the decoded configuration of each row that has been opened. The list is read from
// the store without decoding any document; a document is decoded the first time it is asked for
// and kept from then on. Every change to the list goes to the store at once.
//
// Saves may be written on a thread of the store's own (saveInBackground): the window's thread
// codes only what changed, and the store's thread puts the text together and writes it. Every
// other call waits for those writes first, so the store is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Uuid.h"
#include "store/ConfigurationReader.h"
#include "store/CodingCache.h"
#include "store/ConfigurationStore.h"
#include "store/StoreWriter.h"

namespace kq {

class Configuration;

// A save refused because the configuration's coding would be larger than the library's size
// budget: nothing was written, and the row keeps its last save. The message says how large
// (overBudgetText).
class ConfigurationTooLarge : public StoreError {
public:
    explicit ConfigurationTooLarge(std::uintmax_t size, std::uintmax_t budget = maxConfigurationFileSize);
    // The size of the coding that was not written, in bytes.
    std::uintmax_t size() const { return size_; }

private:
    std::uintmax_t size_;
};

class ConfigurationLibrary {
public:
    // The display order of names; ties are broken by exact name and then id.
    using NameLess = std::function<bool(std::string_view, std::string_view)>;

    struct Entry {
        Uuid id;
        std::string name;
        std::shared_ptr<Configuration> configuration; // null until decoded
        // For a decoded configuration: where its keys' texts are in what its row holds, which make
        // coding it again cheap. The text itself stays in the row: the cache holds a text only
        // while the row does not hold it yet (a row that opened in another shape codes anew).
        std::shared_ptr<CodingCache> coding;
        // For a row taken out of the store: its coding, which restore() stores again.
        std::shared_ptr<const std::string> storedCoding;
    };

    struct LoadResult {
        std::shared_ptr<Configuration> configuration; // set on success
        std::string error;                            // set on failure
        // Set on the load that decoded a row whose shown texts were shortened (it was written
        // before their limit): what to tell the user once. Its coding then differs from the row,
        // so the next save writes the texts shortened.
        std::string notice = {};
        // Set on the load that decoded a row whose configuration codes to more than the size
        // budget (it was written before the budget was kept): how many bytes. It opens, but no
        // save is written until it is smaller.
        std::optional<std::uintmax_t> overBudget = {};
    };

    // A row that changed place, as indexes into entries() before and after.
    struct Move {
        std::size_t from;
        std::size_t to;
    };

    // Without `less`, names are ordered by compareNamesNaturally. Rows are read within
    // `rowLimits` (those of a stored row unless a test or fuzzer makes them smaller).
    explicit ConfigurationLibrary(ConfigurationStore& store, NameLess less = {},
                                  ReadLimits rowLimits = ReadLimits::of(ConfigurationSource::storedRow));
    ~ConfigurationLibrary();

    // Reads the list from the store, forgetting every decoded configuration. Rows whose identifier
    // is not a valid UUID are described in the result, and listed as rows that cannot be opened.
    // Throws StoreError.
    std::vector<StoredRowProblem> reload();

    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    std::optional<std::size_t> indexOf(const Uuid& id) const;
    // The row of a decoded configuration, found by identity.
    std::optional<std::size_t> indexOf(const Configuration* configuration) const;

    // The configuration of a row, decoded from the store on first use. A row that is gone or whose
    // coding cannot be read gives an error and stays listed undecoded.
    LoadResult load(const Uuid& id);

    // The list changes in the calls below tell `announce` which row changes (after the store was
    // written, before the list changes), so a view model can announce the change first.
    using RowAnnouncer = std::function<void(std::size_t row)>;
    using MoveAnnouncer = std::function<void(const Move& move)>;

    // Stores a new configuration and lists it; returns its row. Throws StoreError (nothing is
    // listed then), ConfigurationTooLarge when its coding is larger than the size budget.
    std::size_t insert(std::shared_ptr<Configuration> configuration, const RowAnnouncer& announce = {});

    // Deletes the configuration from the store and the list. Returns false when it was not
    // listed. Throws StoreError (the row stays then).
    bool remove(const Uuid& id, const RowAnnouncer& announce = {});

    // Deletes the configuration like remove() and hands back its whole row, with its decoded
    // configuration (if any) and, as storedCoding, its coding as it stands now, unsaved edits
    // included; restore() puts it back. A decoded configuration whose coding is over the size
    // budget is handed back with its row as it was stored instead (its edits live in the decoded
    // configuration, which is saved, or refused, as any other once restored). Nothing when it was
    // not listed. Throws StoreError (the row stays then).
    std::optional<Entry> take(const Uuid& id, const RowAnnouncer& announce = {});

    // Stores a row taken before under its own id and lists it at its place; returns its row.
    // Throws StoreError (nothing is listed and `entry` is left as it was), also when the id is
    // stored already.
    std::size_t restore(Entry&& entry, const RowAnnouncer& announce = {});

    // Writes a decoded configuration to the store when its coding differs from what its row
    // holds; does nothing for one never decoded (the store already holds it as it is). Returns
    // whether the row was written. Throws StoreError; ConfigurationTooLarge when the coding is
    // larger than the size budget (the row keeps its last save then).
    bool save(const Uuid& id);

    // What became of a save handed to the store's thread.
    struct SaveOutcome {
        Uuid id;
        bool written = false;             // the row (or the view state) was written
        std::optional<std::string> error; // why it failed; the configuration's edits are unsaved
    };
    using SaveDone = std::function<void(const SaveOutcome&)>;

    // save() with only the reading of the model done here: the configuration is coded as far as
    // it changed, and its size checked (ConfigurationTooLarge is thrown here, at once); the text
    // is put together, compared with the row and written on the store's thread, which then calls
    // `done`. Returns false when nothing is left to write. Edits made meanwhile go into the next
    // save; a failed write is kept and written by the next save.
    // While the window answers input, the write steps aside no later than `stepAsideUntil`.
    bool saveInBackground(const Uuid& id, SaveDone done,
                          StoreWriter::Clock::time_point stepAsideUntil = StoreWriter::Clock::time_point::max());
    // Writes what the user looks at in a decoded configuration (its selection, editor tab,
    // palettes, layer and condition slot) as a small record of its own on the store's thread, not
    // the configuration's row; a decoded row reads it back. Returns false when there is nothing
    // new to write.
    bool saveViewInBackground(const Uuid& id, SaveDone done);
    // Waits until every write handed to the store's thread is done (which no longer steps aside).
    void finishSaves() const;
    // Whether the window is answering the user's input: while it is, the store's thread steps
    // aside between the parts of a save, and between the pages SQLite reads and writes for it
    // (StoreWriter::stepAside).
    void setAnsweringInput(bool answering);
    bool answeringInput() const;
    // Whether a save on the store's thread waits for the window to answer input now; for tests.
    bool steppingAside() const;
    // How many writes handed to the store's thread wait behind the one it is writing.
    std::size_t writesWaiting() const;
    // Called on the store's thread just before each write it makes; for tests.
    void setBeforeWrite(std::function<void()> hook) { beforeWrite_ = std::move(hook); }

    // The size of the largest coding a save writes, in bytes: what the reader accepts as a file
    // (maxConfigurationFileSize), unless a test makes it smaller. insert() keeps to it too.
    std::uintmax_t sizeBudget() const { return sizeBudget_; }
    void setSizeBudget(std::uintmax_t bytes) { sizeBudget_ = bytes; }

    // The ids of the decoded configurations, in list order: the only ones that can have changed.
    std::vector<Uuid> decodedIds() const;

    // Takes the current name of a decoded configuration into the list and moves its row to its
    // place, unless `keepPlace` (while its name is being typed). Returns the move, or nothing when
    // the row kept its place (or is not decoded).
    std::optional<Move> refreshName(const Uuid& id, const MoveAnnouncer& announce = {}, bool keepPlace = false);

    // `name`, or it with " 2", " 3" … after it when a listed configuration has that name.
    std::string unusedName(const std::string& name) const;

    // How many documents have been decoded since construction.
    std::size_t decodeCount() const { return decodeCount_; }

    // The text the store keeps for a configuration (its lossless coding), and the configuration
    // read back from it with its identifier. Decoding throws DecodingError.
    static std::string encode(const Configuration& configuration);
    static std::shared_ptr<Configuration> decode(std::string_view coding, const Uuid& id);

private:
    struct PendingSave {
        Uuid id;
        std::string name;
        CodingChange change;
    };

    bool less(const Entry& a, const Entry& b) const;
    // The coding of a decoded configuration as it is now. The cache takes the texts of unchanged
    // keys from what the row holds (or what a failed save left).
    // Throws ConfigurationTooLarge when it is larger than the size budget.
    std::shared_ptr<const std::string> encodeDecoded(Entry& entry);
    // On the window's thread: what a save of a decoded configuration writes, nothing when it is
    // unchanged. Throws ConfigurationTooLarge.
    std::optional<PendingSave> prepareSave(const Uuid& id);
    // On the thread that has the store: writes the change, with what a failed save left. Throws
    // StoreError.
    bool write(PendingSave& save);
    // Whether a save that failed left parts for the next one.
    bool unwrittenParts(const Uuid& id) const;
    void forgetWrites(const Uuid& id);
    // Where `entry` belongs among the entries other than the one at `skip`.
    std::size_t placeFor(const Entry& entry, std::optional<std::size_t> skip = std::nullopt) const;
    // Writes the entry's row from its stored coding and lists it in name order; returns its place.
    std::size_t storeAndList(Entry&& entry, const RowAnnouncer& announce);
    // Lists a stored entry in name order; returns its place.
    std::size_t list(Entry&& entry, const RowAnnouncer& announce);

    ConfigurationStore& store_;
    NameLess less_;
    ReadLimits rowLimits_;
    std::uintmax_t sizeBudget_ = maxConfigurationFileSize;
    std::vector<Entry> entries_;
    // Rows whose stored identifier is no UUID: listed under a stand-in id for this session, they
    // open as damaged rows do (with an error) and can be deleted. Stand-in id -> stored one.
    std::map<Uuid, StoredRowProblem> badIds_;
    std::size_t decodeCount_ = 0;
    std::function<void()> beforeWrite_;
    // Shared with the store's thread.
    mutable std::mutex writes_;
    // The view state last handed to the store, per decoded configuration.
    std::map<Uuid, std::string> viewsWritten_;
    // The parts a failed save did not write, by number, for the next save.
    std::map<Uuid, std::map<std::uint32_t, std::string>> unwritten_;
    // Rows that were not the text their cache took them for: coded afresh at the next save.
    std::set<Uuid> outOfStep_;
    // When the row of each decoded configuration was saved, as this library last read or wrote it:
    // a change is made against that row, and is refused against another.
    std::map<Uuid, StoreClock::time_point> rowsSavedAt_;
    std::unique_ptr<StoreWriter> writer_; // last: its thread ends first
};

} // namespace kq
