#include "model/actions/Macro.h"

#include <algorithm>

#include "model/Limits.h"
#include "model/actions/DefaultMacro.h"
#include "model/actions/StoredMacros.h"

namespace kq {

Macro::Macro(std::string name, std::optional<std::string> dictionary_key,
             std::shared_ptr<ToDetail_macroCollection> toDetailCollection, Uuid id)
    : id_(id), name_(std::move(name)), dictionary_key_(std::move(dictionary_key)),
      toDetailCollection_(std::move(toDetailCollection)) {}

Json Macro::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<Macro> Macro::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Macro");
    auto macro = std::make_shared<Macro>(Bare{});
    readStored(*macro, value, path);
    return macro;
}

std::shared_ptr<MacroCollection> MacroCollection::make(Macros macros) {
    auto collection = std::make_shared<MacroCollection>(Bare{});
    collection->list_.storeInOrder(std::move(macros));
    return collection;
}

std::size_t MacroCollection::stepCount() const {
    std::size_t count = 0;
    for (const auto& macro : list_.elements()) count += macro->toDetailCollection()->_collection().size();
    return count;
}

std::shared_ptr<Macro> MacroCollection::appendDropped(const Macro& dropped) {
    if (stepCount() + dropped.toDetailCollection()->_collection().size() > maxConfigurationMacroSteps) return nullptr;
    // Through the coding, so the copy shares no step with the dropped macro (which may be a
    // library macro or another configuration's).
    std::shared_ptr<Macro> macro = Macro::fromJson(dropped.toJson(JsonForm::lossless));
    const Uuid id = macro->id();
    const auto& ids = list_.ids();
    const auto& macros = list_.elements();
    const bool taken = id == userMacro()->id() ||
                       std::any_of(ids.begin(), ids.end(), [&](const CustomUUID& entry) { return entry.id == id; }) ||
                       std::any_of(macros.begin(), macros.end(), [&](const auto& m) { return m->id() == id; });
    {
        // The copy belongs to no document yet: its fixes are no separate step to undo.
        RecordingPause pause;
        if (taken) macro->setId(Uuid::random());
        macro->setDictionary_key(std::nullopt);
    }
    ActionScope action("Add Macro");
    Macros ordered = collection();
    ordered.push_back(macro);
    setCollection(std::move(ordered));
    return macro;
}

std::shared_ptr<Macro> MacroCollection::macro(std::string_view identifier) const {
    if (auto stored = storedMacro(identifier)) return stored;
    const auto id = Uuid::parse(identifier);
    return id ? macro(*id) : nullptr;
}

// The first macro of the ordered view with an id is the first macro of the relationship with
// that id, provided the order list names the id at all; so no view needs building.
std::shared_ptr<Macro> MacroCollection::macro(const Uuid& id) const {
    const auto& ids = list_.ids();
    if (std::none_of(ids.begin(), ids.end(), [&](const CustomUUID& entry) { return entry.id == id; })) return nullptr;
    for (const auto& candidate : list_.elements())
        if (candidate->id() == id) return candidate;
    return nullptr;
}

Json MacroCollection::toJson(JsonForm form) const {
    return list_.toJson([form](const Macro& macro) { return macro.toJson(form); });
}

std::shared_ptr<MacroCollection> MacroCollection::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "MacroCollection");
    auto collection = std::make_shared<MacroCollection>(Bare{});
    collection->list_.readJson(value, path, /*required=*/true,
                               [](const Json& macro, const CodingPath& at) { return Macro::fromJson(macro, at); });
    return collection;
}

} // namespace kq
