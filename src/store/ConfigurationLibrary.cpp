#include "store/ConfigurationLibrary.h"

#include <algorithm>
#include <new>
#include <set>

#include "model/ChangeHub.h"
#include "coding/Coding.h"
#include "model/document/Configuration.h"
#include "store/CodingCache.h"
#include "store/ConfigurationFileCoding.h"
#include "store/ConfigurationReader.h"
#include "store/ConfigurationStore.h"
#include "store/NameOrder.h"
#include "store/StoreWriter.h"

namespace kq {

ConfigurationTooLarge::ConfigurationTooLarge(std::uintmax_t size, std::uintmax_t budget)
    : StoreError(Kind::writeFailed, overBudgetText(size, budget)), size_(size) {}

ConfigurationLibrary::ConfigurationLibrary(ConfigurationStore& store, NameLess less, ReadLimits rowLimits)
    : store_(store), less_(std::move(less)), rowLimits_(rowLimits), writer_(std::make_unique<StoreWriter>()) {
    if (!less_) less_ = namesNaturallyLess;
}

// The writer goes first (the last member): what it still has queued is written before the rest goes.
ConfigurationLibrary::~ConfigurationLibrary() = default;

void ConfigurationLibrary::finishSaves() const { writer_->idle(); }

void ConfigurationLibrary::setAnsweringInput(bool answering) { writer_->setAnsweringInput(answering); }

bool ConfigurationLibrary::answeringInput() const { return writer_->answeringInput(); }

bool ConfigurationLibrary::steppingAside() const { return writer_->steppingAside(); }

std::size_t ConfigurationLibrary::writesWaiting() const { return writer_->waiting(); }

bool ConfigurationLibrary::less(const Entry& a, const Entry& b) const {
    if (less_(a.name, b.name)) return true;
    if (less_(b.name, a.name)) return false;
    if (a.name != b.name) return a.name < b.name;
    return a.id < b.id;
}

std::size_t ConfigurationLibrary::placeFor(const Entry& entry, std::optional<std::size_t> skip) const {
    std::size_t place = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i != skip && less(entries_[i], entry)) ++place;
    }
    return place;
}

std::vector<StoredRowProblem> ConfigurationLibrary::reload() {
    finishSaves();
    std::vector<StoredRowProblem> problems;
    std::vector<Entry> entries;
    for (auto& summary : store_.list(&problems))
        entries.push_back({summary.id, std::move(summary.name), nullptr, {}, nullptr});
    std::map<Uuid, StoredRowProblem> badIds;
    for (const StoredRowProblem& problem : problems) {
        const Uuid standIn = Uuid::random();
        entries.push_back({standIn, problem.name, nullptr, {}, nullptr});
        badIds.emplace(standIn, problem);
    }
    badIds_ = std::move(badIds);
    {
        std::lock_guard lock(writes_);
        viewsWritten_.clear();
        rowsSavedAt_.clear();
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) { return less(a, b); });
    entries_ = std::move(entries);
    return problems;
}

std::optional<std::size_t> ConfigurationLibrary::indexOf(const Uuid& id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> ConfigurationLibrary::indexOf(const Configuration* configuration) const {
    if (!configuration) return std::nullopt;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].configuration.get() == configuration) return i;
    }
    return std::nullopt;
}

std::string ConfigurationLibrary::encode(const Configuration& configuration) {
    return configuration.toJson(JsonForm::lossless).dump();
}

namespace {

// Why a stored coding does not read within `limits`, as a sentence's end.
std::string storedProblem(const ConfigurationRead& read, const ReadLimits& limits) {
    using Problem = ConfigurationRead::Problem;
    const std::string where = "at byte offset " + std::to_string(read.offset);
    switch (read.problem) {
    case Problem::tooLarge: return "it is larger than " + limitInMiB(limits.size) + ".";
    case Problem::notJson: return "the stored text is not JSON (" + read.reason + " " + where + ")";
    case Problem::tooDeep:
        return placedSentence(
            "its values are nested more than " + std::to_string(maxConfigurationDepth) + " levels deep.", where);
    default: return placedSentence(read.reason, where);
    }
}

// What the window says once about a row whose shown texts were shortened as it was read.
std::string shortenedNotice(std::size_t count, std::size_t characters) {
    const std::string limit = std::to_string(characters);
    const bool one = count == 1;
    return (one ? std::string("A text of this configuration (a name, legend or identifier)")
                : std::to_string(count) + " texts of this configuration (names, legends or identifiers)") +
           " " + (one ? "was" : "were") + " longer than the " + limit + " characters " + (one ? "it" : "they") +
           " may hold: " + (one ? "it was" : "they were") + " shortened to " + limit +
           ", and the configuration is saved with " + (one ? "it" : "them") + " shortened.";
}

} // namespace

std::shared_ptr<Configuration> ConfigurationLibrary::decode(std::string_view coding, const Uuid& id) {
    const ReadLimits limits = ReadLimits::of(ConfigurationSource::storedRow);
    ConfigurationRead read = readConfiguration(coding, limits);
    if (read.problem == ConfigurationRead::Problem::outOfMemory) throw std::bad_alloc();
    if (!read) throw DecodingError(DecodingError::Kind::dataCorrupted, {}, storedProblem(read, limits));
    // The reader gives every configuration a fresh id; a stored one keeps the id of its row. Still
    // part of building it: no listener hears of it.
    BuildScope building;
    read.configuration->setId(id);
    return std::move(read.configuration);
}

ConfigurationLibrary::LoadResult ConfigurationLibrary::load(const Uuid& id) {
    const auto index = indexOf(id);
    if (!index) return {nullptr, "The configuration is no longer stored."};
    Entry& entry = entries_[*index];
    if (entry.configuration) return {entry.configuration, {}};
    if (const auto bad = badIds_.find(id); bad != badIds_.end())
        return {nullptr, "The stored configuration could not be read: " + bad->second.message +
                             " When Keyquilt starts next, it offers to copy the configurations into a new store, this "
                             "one under a new identifier."};
    finishSaves();
    try {
        // A row over the ceiling that protects memory is refused before it is read.
        if (const auto size = store_.codingSize(id); size && *size > rowLimits_.size) {
            ConfigurationRead tooLarge;
            tooLarge.problem = ConfigurationRead::Problem::tooLarge;
            return {nullptr, "The stored configuration could not be read: " + storedProblem(tooLarge, rowLimits_)};
        }
        // Not const: the text moves into the entry below instead of being copied.
        auto stored = store_.loadCodingWithParts(id);
        if (!stored) return {nullptr, "The configuration is no longer stored."};
        std::optional<std::string> coding = std::move(stored->text);
        // A row over a limit that protects memory is refused as damaged, and left as it is; one
        // written before the count and text limits opens.
        ConfigurationRead read = readConfiguration(*coding, rowLimits_);
        if (read.problem == ConfigurationRead::Problem::outOfMemory) throw std::bad_alloc();
        if (!read) return {nullptr, "The stored configuration could not be read: " + storedProblem(read, rowLimits_)};
        auto configuration = std::move(read.configuration);
        {
            // Still part of building it (see decode): no listener hears of it.
            BuildScope building;
            configuration->setId(id);
            // What the user looked at last, when it was kept after the row was saved. A record
            // that does not read leaves the row's own.
            if (auto view = store_.loadViewState(id)) {
                const Json state = Json::parse(*view, nullptr, /*allow_exceptions=*/false);
                try {
                    if (!state.is_discarded()) configuration->restoreSelections(state);
                } catch (const DecodingError&) {
                }
            }
        }
        {
            std::lock_guard lock(writes_);
            viewsWritten_[id] = configuration->selections()->toJson(JsonForm::lossless).dump();
            rowsSavedAt_[id] = stored->savedAt;
        }
        // Where the texts of the keys and combo lists are in what was read, and which of the store's
        // parts holds each, so neither opening nor the first save after an edit codes or writes
        // more than the parts it touched; the text itself stays in the store. A coding of another
        // shape has its parts coded now instead, and so has one whose texts were shortened (its
        // keys may hold them): the cache holds that text until a save stores it.
        // A row larger than the size budget (from before it was kept) is measured as it codes now,
        // without putting that coding together when it is larger still.
        const std::size_t rowSize = coding->size();
        auto cache = std::make_shared<CodingCache>();
        const bool seeded =
            read.shortenedTexts == 0 &&
            cache->seed(*configuration, std::make_shared<const std::string>(std::move(*coding)), stored->parts);
        coding.reset();
        stored.reset();
        std::optional<std::uintmax_t> overBudget;
        if (!seeded || rowSize > sizeBudget_) {
            if (!cache->encodeShared(*configuration, {}, sizeBudget_)) overBudget = cache->lastSize();
        }
        // A seeded cache that coded nothing since holds the row's text, which the row keeps.
        if (seeded && (overBudget || rowSize <= sizeBudget_)) cache->release();
        entry.configuration = std::move(configuration);
        entry.coding = std::move(cache);
        ++decodeCount_;
        std::string notice =
            read.shortenedTexts > 0 ? shortenedNotice(read.shortenedTexts, rowLimits_.shownTextLength) : std::string();
        return {entry.configuration, {}, std::move(notice), overBudget};
    } catch (const std::bad_alloc&) {
        return {nullptr, "The stored configuration is too large to read: there is not enough memory for it."};
    } catch (const StoreError& e) {
        std::string message = std::string("The stored configuration could not be read: ") + e.what();
        // The store noted the damage: the next start checks every page and finds it.
        if (e.kind() == StoreError::Kind::corrupt)
            message += " When Keyquilt starts next, it offers to copy the configurations that can still be read "
                       "into a new store.";
        return {nullptr, std::move(message)};
    } catch (const std::exception& e) {
        return {nullptr, std::string("The stored configuration could not be read: ") + e.what()};
    }
}

std::size_t ConfigurationLibrary::insert(std::shared_ptr<Configuration> configuration, const RowAnnouncer& announce) {
    finishSaves();
    Entry entry{configuration->id(), configuration->name(), configuration, std::make_shared<CodingCache>(), {}};
    // A configuration decoded from a file has a fresh id; one that is already listed (inserted
    // twice) is given another, so the two rows stay apart.
    if (indexOf(entry.id)) {
        RecordingPause pause;
        configuration->setId(Uuid::random());
        entry.id = configuration->id();
    }
    // Written as a save writes: the cache numbers the parts, and knows them stored once they are.
    const std::optional<CodingChange> change = entry.coding->change(*configuration, sizeBudget_);
    if (!change) throw ConfigurationTooLarge(entry.coding->lastSize(), sizeBudget_);
    const StoreClock::time_point savedAt = StoreClock::now();
    try {
        if (!store_.insert(entry.id, entry.name, *change, savedAt))
            throw StoreError(StoreError::Kind::writeFailed, "A configuration with this id is already stored.");
    } catch (...) {
        entry.coding->clear();
        throw;
    }
    {
        std::lock_guard lock(writes_);
        rowsSavedAt_[entry.id] = savedAt;
    }
    return list(std::move(entry), announce);
}

std::size_t ConfigurationLibrary::storeAndList(Entry&& entry, const RowAnnouncer& announce) {
    const SplitCoding split = splitCoding(*entry.storedCoding);
    const StoreClock::time_point savedAt = StoreClock::now();
    if (!store_.insert(entry.id, entry.name, CodingChange::whole(*entry.storedCoding, split), savedAt))
        throw StoreError(StoreError::Kind::writeFailed, "A configuration with this id is already stored.");
    {
        std::lock_guard lock(writes_);
        rowsSavedAt_[entry.id] = savedAt;
    }
    // The store holds the text now, cut into parts. A decoded configuration's cache coded it last
    // (unless it was cleared, its edits too large to be taken out): it learns which rows hold its
    // parts, and lets the text go.
    if (entry.configuration) {
        entry.coding->storedAs(split.parts);
        entry.coding->release();
        entry.storedCoding.reset();
    }
    return list(std::move(entry), announce);
}

std::size_t ConfigurationLibrary::list(Entry&& entry, const RowAnnouncer& announce) {
    const std::size_t at = placeFor(entry);
    if (announce) announce(at);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return at;
}

bool ConfigurationLibrary::remove(const Uuid& id, const RowAnnouncer& announce) {
    const auto index = indexOf(id);
    if (!index) return false;
    finishSaves();
    if (const auto bad = badIds_.find(id); bad != badIds_.end()) {
        store_.removeStored(bad->second.id);
        badIds_.erase(bad);
    } else {
        store_.remove(id);
    }
    forgetWrites(id);
    if (announce) announce(*index);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*index));
    return true;
}

std::optional<ConfigurationLibrary::Entry> ConfigurationLibrary::take(const Uuid& id, const RowAnnouncer& announce) {
    const auto index = indexOf(id);
    if (!index) return std::nullopt;
    finishSaves();
    Entry& entry = entries_[*index];
    std::shared_ptr<const std::string> coding;
    if (entry.configuration) {
        try {
            coding = encodeDecoded(entry);
        } catch (const ConfigurationTooLarge&) {
            // Its edits stay in the decoded configuration; the row goes back as it was stored, and
            // the cache, which no longer matches any text, codes afresh next time.
            auto stored = store_.loadCoding(id);
            if (!stored) throw StoreError(StoreError::Kind::readFailed, "The configuration is no longer stored.");
            coding = std::make_shared<const std::string>(std::move(*stored));
            entry.coding->clear();
        }
    } else {
        const auto bad = badIds_.find(id);
        auto stored = bad != badIds_.end() ? store_.loadStoredCoding(bad->second.id) : store_.loadCoding(id);
        if (!stored) throw StoreError(StoreError::Kind::readFailed, "The configuration is no longer stored.");
        coding = std::make_shared<const std::string>(std::move(*stored));
    }
    // A row with a bad identifier comes back (when restored) under its stand-in one.
    if (const auto bad = badIds_.find(id); bad != badIds_.end()) {
        store_.removeStored(bad->second.id);
        badIds_.erase(bad);
    } else {
        store_.remove(id);
    }
    forgetWrites(id);
    if (announce) announce(*index);
    Entry taken = std::move(entries_[*index]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*index));
    if (taken.configuration) taken.name = taken.configuration->name();
    taken.storedCoding = std::move(coding);
    return taken;
}

std::size_t ConfigurationLibrary::restore(Entry&& entry, const RowAnnouncer& announce) {
    if (indexOf(entry.id))
        throw StoreError(StoreError::Kind::writeFailed, "A configuration with this id is already listed.");
    finishSaves();
    if (entry.configuration) entry.name = entry.configuration->name();
    return storeAndList(std::move(entry), announce);
}

bool ConfigurationLibrary::unwrittenParts(const Uuid& id) const {
    std::lock_guard lock(writes_);
    return unwritten_.contains(id);
}

void ConfigurationLibrary::forgetWrites(const Uuid& id) {
    {
        std::lock_guard lock(writes_);
        unwritten_.erase(id);
        outOfStep_.erase(id);
        viewsWritten_.erase(id);
        rowsSavedAt_.erase(id);
    }
}

std::shared_ptr<const std::string> ConfigurationLibrary::encodeDecoded(Entry& entry) {
    {
        std::lock_guard lock(writes_);
        if (outOfStep_.erase(entry.id)) entry.coding->clear();
    }
    // The last text coded is in the store (unless a failed save left parts of it unwritten: then
    // the parts are coded afresh).
    std::optional<std::string> read;
    std::string_view last;
    if (!entry.coding->holdsText() && !unwrittenParts(entry.id) && (read = store_.loadCoding(entry.id))) last = *read;
    auto coding = entry.coding->encodeShared(*entry.configuration, last, sizeBudget_);
    if (!coding) throw ConfigurationTooLarge(entry.coding->lastSize(), sizeBudget_);
    return coding;
}

std::optional<ConfigurationLibrary::PendingSave> ConfigurationLibrary::prepareSave(const Uuid& id) {
    const auto index = indexOf(id);
    if (!index || !entries_[*index].configuration) return std::nullopt;
    Entry& entry = entries_[*index];
    bool left = false;
    {
        std::lock_guard lock(writes_);
        if (outOfStep_.erase(id)) entry.coding->clear();
        left = unwritten_.contains(id);
    }
    // The store holds what the cache coded last (unless a save failed, or the cache holds a text
    // the store does not): a change that writes nothing new is no save, found without reading the
    // store. One walk of the keys makes the change and tells it: on the largest configuration each
    // walk holds the window for milliseconds.
    const bool storeHoldsLast = !left && !entry.coding->holdsText();
    auto change = entry.coding->change(*entry.configuration, sizeBudget_);
    if (storeHoldsLast && entry.coding->changedNothing()) return std::nullopt;
    if (!change) throw ConfigurationTooLarge(entry.coding->lastSize(), sizeBudget_);
    return PendingSave{id, entry.configuration->name(), std::move(*change)};
}

bool ConfigurationLibrary::write(PendingSave& save) {
    // The parts a failed save did not write go with this one, unless this one writes them anew
    // or no longer places them.
    {
        std::lock_guard lock(writes_);
        if (const auto left = unwritten_.find(save.id); left != unwritten_.end()) {
            std::set<std::uint32_t> placed, written;
            for (const PartPlace& place : save.change.places) placed.insert(place.number);
            for (const CodingChange::Part& part : save.change.parts) written.insert(part.number);
            for (auto& [number, text] : left->second)
                if (placed.contains(number) && !written.contains(number))
                    save.change.parts.push_back({number, std::move(text)});
            unwritten_.erase(left);
        }
    }
    // The change is made against the row as this library last wrote or read it.
    std::optional<StoreClock::time_point> savedBefore;
    {
        std::lock_guard lock(writes_);
        if (const auto known = rowsSavedAt_.find(save.id); known != rowsSavedAt_.end()) savedBefore = known->second;
    }
    // On the store's thread, SQLite's reads and writes wait between pages while the window
    // answers the user's input; on the window's thread this does nothing.
    StoreWriter::stepAsideHere();
    if (beforeWrite_) beforeWrite_();
    try {
        const StoreClock::time_point savedAt = StoreClock::now();
        const bool written = store_.save(save.id, save.name, save.change, savedAt, savedBefore);
        if (written) {
            std::lock_guard lock(writes_);
            rowsSavedAt_[save.id] = savedAt;
        }
        return written;
    } catch (const CodingOutOfStep&) {
        // What the cache took for stored is not: the next save codes and writes it all, over
        // whatever the row holds.
        std::lock_guard lock(writes_);
        outOfStep_.insert(save.id);
        rowsSavedAt_.erase(save.id);
        throw;
    } catch (...) {
        std::lock_guard lock(writes_);
        auto& left = unwritten_[save.id];
        for (CodingChange::Part& part : save.change.parts) left[part.number] = std::move(part.text);
        throw;
    }
}

bool ConfigurationLibrary::save(const Uuid& id) {
    finishSaves();
    auto pending = prepareSave(id);
    return pending && write(*pending);
}

bool ConfigurationLibrary::saveInBackground(const Uuid& id, SaveDone done,
                                            StoreWriter::Clock::time_point stepAsideUntil) {
    auto pending = prepareSave(id);
    if (!pending) return false;
    auto job = std::make_shared<PendingSave>(std::move(*pending));
    writer_->post(
        [this, job, done = std::move(done)] {
            SaveOutcome outcome;
            outcome.id = job->id;
            try {
                outcome.written = write(*job);
            } catch (const std::bad_alloc&) {
                outcome.error = "There is not enough memory to save the configuration.";
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            if (done) done(outcome);
        },
        stepAsideUntil);
    return true;
}

bool ConfigurationLibrary::saveViewInBackground(const Uuid& id, SaveDone done) {
    const auto index = indexOf(id);
    if (!index || !entries_[*index].configuration) return false;
    std::string state = entries_[*index].configuration->selections()->toJson(JsonForm::lossless).dump();
    {
        std::lock_guard lock(writes_);
        std::string& written = viewsWritten_[id];
        if (state == written) return false;
        written = state;
    }
    writer_->post([this, id, state = std::move(state), done = std::move(done)] {
        SaveOutcome outcome;
        outcome.id = id;
        try {
            if (beforeWrite_) beforeWrite_();
            outcome.written = store_.saveViewState(id, state);
        } catch (const std::exception& error) {
            outcome.error = error.what();
            // Written again when asked again.
            std::lock_guard lock(writes_);
            viewsWritten_.erase(id);
        }
        if (done) done(outcome);
    });
    return true;
}

std::vector<Uuid> ConfigurationLibrary::decodedIds() const {
    std::vector<Uuid> ids;
    for (const auto& entry : entries_)
        if (entry.configuration) ids.push_back(entry.id);
    return ids;
}

std::optional<ConfigurationLibrary::Move>
ConfigurationLibrary::refreshName(const Uuid& id, const MoveAnnouncer& announce, bool keepPlace) {
    const auto index = indexOf(id);
    if (!index || !entries_[*index].configuration) return std::nullopt;
    const std::size_t from = *index;
    const Entry probe{entries_[from].id, entries_[from].configuration->name(), nullptr, {}, nullptr};
    const std::size_t to = keepPlace ? from : placeFor(probe, from);
    if (to == from) {
        entries_[from].name = probe.name;
        return std::nullopt;
    }
    const Move move{from, to};
    if (announce) announce(move);
    Entry renamed = std::move(entries_[from]);
    renamed.name = probe.name;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from));
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to), std::move(renamed));
    return move;
}

std::string ConfigurationLibrary::unusedName(const std::string& name) const {
    auto taken = [this](const std::string& candidate) {
        return std::ranges::any_of(entries_, [&](const Entry& entry) { return entry.name == candidate; });
    };
    if (!taken(name)) return name;
    for (std::size_t n = 2;; ++n)
        if (std::string numbered = name + " " + std::to_string(n); !taken(numbered)) return numbered;
}

} // namespace kq
