#pragma once

// Ordered relationship lists. A list keeps its elements as an unordered relationship plus an
// order list of identifiers (CustomUUID); readers see the elements in the order of the ids.
//
//   orderedByIDs(objects, ids)  the ordering rule shared by every ordered list and the rows
//   ListMember<Owner>           base of an element class that has the back link `array()`
//   OrderedList<Owner, Element> the two stored properties of one list, embedded in its owner,
//                               with observed setters, the ordered view and setter, and coding
//
// Usage in an owner class (a ModelObject made with make_shared), which declares the constants of
// the list's two fields:
//   static constexpr Field _collectionField{"_collection"};
//   static constexpr Field idsInOrderCollectionField{"idsInOrderCollection"};
//   OrderedList<MultiTapHoldCollection, ToDetail_multi> list_{
//       *this, {_collectionField, idsInOrderCollectionField}};

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "coding/Coding.h"
#include "model/ModelObject.h"
#include "model/document/CustomUUID.h"

namespace kq {

template <class T>
concept HasUuid = requires(const T& object) {
    { object.id() } -> std::convertible_to<Uuid>;
};

// For each id in turn, the first object not yet taken whose id equals it. Objects whose id is not
// listed are left out, ids without an object are skipped, no object appears twice.
template <HasUuid Element>
std::vector<std::shared_ptr<Element>> orderedByIDs(std::span<const std::shared_ptr<Element>> objects,
                                                   std::span<const CustomUUID> ids) {
    // Mostly the ids list the objects in their own order: then they are the result, as they are.
    if (objects.size() == ids.size() && std::equal(objects.begin(), objects.end(), ids.begin(),
                                                   [](const std::shared_ptr<Element>& object, const CustomUUID& entry) {
                                                       return object->id() == entry.id;
                                                   }))
        return {objects.begin(), objects.end()};
    std::vector<std::shared_ptr<Element>> result;
    result.reserve(std::min(objects.size(), ids.size()));
    if (objects.size() <= 16) {
        std::vector<bool> taken(objects.size(), false);
        for (const CustomUUID& entry : ids) {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                if (!taken[i] && objects[i]->id() == entry.id) {
                    taken[i] = true;
                    result.push_back(objects[i]);
                    break;
                }
            }
        }
        return result;
    }
    // Long lists: the same rule through the first untaken position of each id, the positions of
    // one id chained in pool order.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::unordered_map<Uuid, std::size_t> first;
    first.reserve(objects.size());
    std::vector<std::size_t> next(objects.size(), none);
    for (std::size_t i = objects.size(); i-- > 0;) {
        auto [at, added] = first.try_emplace(objects[i]->id(), i);
        if (!added) next[i] = std::exchange(at->second, i);
    }
    for (const CustomUUID& entry : ids) {
        const auto found = first.find(entry.id);
        if (found == first.end() || found->second == none) continue;
        result.push_back(objects[found->second]);
        found->second = next[found->second];
    }
    return result;
}

template <HasUuid Element>
std::vector<std::shared_ptr<Element>> orderedByIDs(const std::vector<std::shared_ptr<Element>>& objects,
                                                   const std::vector<CustomUUID>& ids) {
    return orderedByIDs(std::span<const std::shared_ptr<Element>>(objects), std::span<const CustomUUID>(ids));
}

template <HasUuid Element>
std::vector<CustomUUID> idsOf(const std::vector<std::shared_ptr<Element>>& elements) {
    std::vector<CustomUUID> ids;
    ids.reserve(elements.size());
    for (const auto& element : elements) ids.push_back(CustomUUID{element->id()});
    return ids;
}

template <class Owner, class Element>
class OrderedList;

// The back link of an element to the list that holds it (the store keeps it as the inverse of the
// list's relationship; it is not observed and never coded).
template <class Owner>
class ListMember {
public:
    std::shared_ptr<Owner> array() const { return array_.lock(); }

private:
    template <class, class>
    friend class OrderedList;
    std::weak_ptr<Owner> array_;
};

template <class Owner, class Element>
class OrderedList {
public:
    using Pointer = std::shared_ptr<Element>;
    using Elements = std::vector<Pointer>;

    // Which of the two properties the ordered setter writes first.
    enum class WriteOrder { idsFirst, elementsFirst };

    struct Names {
        Field elements; // the relationship, e.g. "_collection"
        Field ids;      // the order list, e.g. "idsInOrderCollection"
        WriteOrder order = WriteOrder::idsFirst;
    };

    OrderedList(Owner& owner, Names names) : owner_(&owner), names_(names) {}
    OrderedList(const OrderedList&) = delete;
    OrderedList& operator=(const OrderedList&) = delete;

    // The relationship in its stored order, and the order list.
    const Elements& elements() const noexcept { return elements_; }
    const std::vector<CustomUUID>& ids() const noexcept { return ids_; }

    // The ordered view: recomputed on every read.
    Elements ordered() const { return orderedByIDs(elements_, ids_); }

    // The ordered setter: makes `list` the content and the order, writing the two properties in
    // the list's write order, one notice each.
    void setOrdered(Elements list) {
        std::vector<CustomUUID> ids = idsOf(list);
        if (names_.order == WriteOrder::idsFirst) {
            setIds(std::move(ids));
            setElements(std::move(list));
        } else {
            setElements(std::move(list));
            setIds(std::move(ids));
        }
    }

    // Observed writes of each property.
    void setElements(Elements list) {
        Elements old = std::exchange(elements_, std::move(list));
        relink(old);
        ChangeHub::instance().notify(*owner_, names_.elements);
        if (ChangeHub::instance().recording() && old != elements_) {
            OrderedList* self = this;
            ModelObject::recordChange(*owner_, names_.elements,
                                      [self, old = std::move(old), now = elements_](Change::Direction direction) {
                                          self->setElements(direction == Change::Direction::undo ? old : now);
                                      });
        }
    }
    void setIds(std::vector<CustomUUID> ids) {
        std::vector<CustomUUID> old = std::exchange(ids_, std::move(ids));
        ChangeHub::instance().notify(*owner_, names_.ids);
        if (ChangeHub::instance().recording() && old != ids_) {
            OrderedList* self = this;
            ModelObject::recordChange(*owner_, names_.ids,
                                      [self, old = std::move(old), now = ids_](Change::Direction direction) {
                                          self->setIds(direction == Change::Direction::undo ? old : now);
                                      });
        }
    }

    // Direct stores for constructors and decoders: no notice, no record. The owner must already
    // be held by a shared_ptr for the back links to be set.
    void storeElements(Elements list) {
        Elements old = std::exchange(elements_, std::move(list));
        relink(old);
    }
    void storeIds(std::vector<CustomUUID> ids) { ids_ = std::move(ids); }
    // Both stores at once, the order being the list's own.
    void storeInOrder(Elements list) {
        storeIds(idsOf(list));
        storeElements(std::move(list));
    }

    // {"_collection": [...], "idsInOrderCollection": [...]}: the relationship in stored order and
    // the order list.
    template <class EncodeElement>
    Json toJson(EncodeElement&& encodeElement, std::string_view elementsKey = "_collection") const {
        Json out = Json::object();
        Json elements = Json::array();
        for (const auto& element : elements_) elements.push_back(encodeElement(*element));
        out[std::string(elementsKey)] = std::move(elements);
        Json ids = Json::array();
        for (const auto& entry : ids_) ids.push_back(entry.toJson());
        out["idsInOrderCollection"] = std::move(ids);
        return out;
    }

    // Reads both arrays as written, without comparing them. `required` makes a missing or null
    // member an error; otherwise it reads as empty. `decodeElement(json, path)` returns a Pointer.
    template <class DecodeElement>
    void readJson(const Json& object, const CodingPath& path, bool required, DecodeElement&& decodeElement,
                  std::string_view elementsKey = "_collection") {
        Elements elements;
        if (const Json* value = required ? &json_read::member(object, elementsKey, path)
                                         : json_read::optionalMember(object, elementsKey)) {
            const CodingPath at = path / elementsKey;
            json_read::array(*value, at);
            elements.reserve(value->size());
            for (std::size_t i = 0; i < value->size(); ++i) elements.push_back(decodeElement((*value)[i], at / i));
        }
        std::vector<CustomUUID> ids;
        if (const Json* value = required ? &json_read::member(object, "idsInOrderCollection", path)
                                         : json_read::optionalMember(object, "idsInOrderCollection")) {
            const CodingPath at = path / "idsInOrderCollection";
            json_read::array(*value, at);
            ids.reserve(value->size());
            for (std::size_t i = 0; i < value->size(); ++i) ids.push_back(CustomUUID::fromJson((*value)[i], at / i));
        }
        storeElements(std::move(elements));
        storeIds(std::move(ids));
    }

private:
    // Keeps the elements' back links in step: the new elements point at the owner, dropped ones
    // that still point at it lose their link.
    void relink(const Elements& old) {
        if constexpr (std::derived_from<Element, ListMember<Owner>>) {
            std::unordered_set<const Element*> kept;
            kept.reserve(elements_.size());
            std::weak_ptr<Owner> link;
            if (auto owner = owner_->weak_from_this().lock()) link = std::static_pointer_cast<Owner>(owner);
            for (const auto& element : elements_) {
                kept.insert(element.get());
                static_cast<ListMember<Owner>&>(*element).array_ = link;
            }
            for (const auto& element : old) {
                if (kept.contains(element.get())) continue;
                auto& member = static_cast<ListMember<Owner>&>(*element);
                if (member.array_.lock().get() == static_cast<Owner*>(owner_)) member.array_.reset();
            }
        } else {
            (void)old;
        }
    }

    Owner* owner_;
    Names names_;
    Elements elements_;
    std::vector<CustomUUID> ids_;
};

} // namespace kq
