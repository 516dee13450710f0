#pragma once

// Macros: named key sequences. A user macro lives in its configuration's MacroCollection; a
// built-in macro comes from the macro library and carries its library key as `dictionary_key`.
// Targets name a macro by its macro identifier: the built-in key, or else the upper-case text of
// the user macro's id.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/StoredMembers.h"
#include "model/OrderedList.h"
#include "model/Uuid.h"
#include "model/actions/ToDetail_macroCollection.h"

namespace kq {

class MacroCollection;

// `array()` (from ListMember) is the collection that holds the macro; none for built-in macros
// and the default macro.
class Macro : public ModelObject, public ListMember<MacroCollection> {
    struct Bare {};

public:
    // The step list is the given one; a new id unless one is given.
    Macro(std::string name, std::optional<std::string> dictionary_key,
          std::shared_ptr<ToDetail_macroCollection> toDetailCollection, Uuid id = Uuid::random());
    explicit Macro(Bare) {}

    KQ_PROPERTY(Uuid, id, setId) = Uuid::random();
    KQ_SHOWN_TEXT_PROPERTY(name, setName);
    KQ_PROPERTY(std::optional<std::string>, dictionary_key, setDictionary_key);
    KQ_PROPERTY(std::shared_ptr<ToDetail_macroCollection>, toDetailCollection, setToDetailCollection);

public:
    // The identifier a target stores for this macro: the built-in key, or the id's text.
    std::string macroIdentifier() const { return dictionary_key_ ? *dictionary_key_ : id_.text(); }

    // {"id", "name", "dictionary_key" (null for a user macro), "toDetailCollection"}.
    Json toJson(JsonForm form = JsonForm::file) const;
    // "id", "name" and "toDetailCollection" required; the id is kept.
    static std::shared_ptr<Macro> fromJson(const Json& value, const CodingPath& path = {});

private:
    friend struct StoredMembers<Macro>;
};

// What a macro stores: every member always written; a user macro's library key is null, and
// missing reads as none.
template <>
struct StoredMembers<Macro> {
    using T = Macro;
    static constexpr auto list = std::tuple{
        persist::value("id", &T::id_, &T::setId, persist::Required{}, persist::Always{}),
        persist::value("name", &T::name_, &T::setName, persist::Required{}, persist::Always{})
            .limited(StoredText::shown),
        persist::value("dictionary_key", &T::dictionary_key_, &T::setDictionary_key, persist::Required{},
                       persist::Always{})
            .readOrElse([](const CodingPath&) { return std::optional<std::string>(); }),
        persist::list("toDetailCollection", &T::toDetailCollection_, &T::setToDetailCollection, persist::Always{},
                      persist::Required{}),
    };
};

class MacroCollection : public ModelObject {
    struct Bare {};

public:
    using Macros = std::vector<std::shared_ptr<Macro>>;

    explicit MacroCollection(Bare) {}
    // A collection holding `macros` in the given order (stored without notice).
    static std::shared_ptr<MacroCollection> make(Macros macros = {});

    // The relationship (stored order, "_collection") and the order list ("idsInOrderCollection").
    static constexpr Field _collectionField{"_collection"};
    static constexpr Field idsInOrderCollectionField{"idsInOrderCollection"};
    const Macros& _collection() const noexcept { return list_.elements(); }
    void set_collection(Macros macros) { list_.setElements(std::move(macros)); }
    const std::vector<CustomUUID>& idsInOrderCollection() const noexcept { return list_.ids(); }
    void setIdsInOrderCollection(std::vector<CustomUUID> ids) { list_.setIds(std::move(ids)); }

    // The ordered view, and the ordered setter (order list first, then the relationship).
    // Removing a macro that an editor selection holds goes through Configuration::deleteMacro.
    Macros collection() const { return list_.ordered(); }
    void setCollection(Macros macros) { list_.setOrdered(std::move(macros)); }

    // The steps of every macro it holds, as stored.
    std::size_t stepCount() const;

    // Appends a user copy of a macro dropped on this collection's configuration, and returns it.
    // The copy is the user's own: a built-in macro's library key is cleared, so the copy is what
    // its targets play and export; an id that this collection already uses (or the default
    // macro's) is replaced by a new one, so an identifier never names two macros. One undo step.
    // Null, changing nothing, when its steps would take the collection past
    // maxConfigurationMacroSteps.
    std::shared_ptr<Macro> appendDropped(const Macro& dropped);

    // The macro a macro identifier names: a built-in key (compared under canonical equivalence)
    // gives the library's macro; otherwise a UUID text in either letter case gives the first
    // macro of the ordered view with that id. Anything else, the default macro's identifier
    // among it, gives nullptr.
    std::shared_ptr<Macro> macro(std::string_view identifier) const;
    // The first macro of the ordered view with this id; nullptr when none.
    std::shared_ptr<Macro> macro(const Uuid& id) const;

    // {"_collection": [macros in stored order], "idsInOrderCollection": [...]}; both required on
    // reading, the order list kept as read. Two macros with one id are read as they are.
    Json toJson(JsonForm form = JsonForm::file) const;
    static std::shared_ptr<MacroCollection> fromJson(const Json& value, const CodingPath& path = {});

private:
    OrderedList<MacroCollection, Macro> list_{*this, {_collectionField, idsInOrderCollectionField}};
};

} // namespace kq
