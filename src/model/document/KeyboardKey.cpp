/*
 * Builds, edits and codes one key of a layout. A new key gets its own id, keytop and target
 * matrix, while a decoded key starts blank and is filled by the same member list that writing and
 * change tracking walk. Edits of a target go through the condition, then the layer, of the key's
 * matrix.
 */
#include "model/document/KeyboardKey.h"

#include <algorithm>

#include "model/document/PrebuiltKeys.h"

namespace kq {

KeyboardKey::KeyboardKey(FromKeycode output, double unitSize, KeyShape keyShape, bool isSpacer,
                         KeycodeRegion keycodeRegion)
    : id_(Uuid::random()), unitSize_(unitSize), keyShape_(keyShape), isSpacer_(isSpacer),
      fromDetail_(std::make_shared<FromDetail>(output, keycodeRegion)),
      toDetailCollection_(ToDetailForEachCondition::makeDefault()), indicator_(false) {}

// Its id is the same in every run, so that a configuration with no key selected writes the same
// file in every run.
const std::shared_ptr<KeyboardKey>& KeyboardKey::placeholder() {
    static const std::shared_ptr<KeyboardKey> key = [] {
        auto made = std::make_shared<KeyboardKey>(FromKeycode(LetterKeys::a), 1.0, KeyShape::square, false,
                                                  KeycodeRegion::ANSI);
        // Replaces the constructor's random id with one derived from a fixed name.
        made->id_ = Uuid::named("no key selected");
        return made;
    }();
    return key;
}

void KeyboardKey::setToDetail(SpecificCondition condition, Layer layer, std::shared_ptr<ToDetail> target) {
    toDetailCollection_->condition(condition)->setLayer(layer, std::move(target));
}

Binding<std::shared_ptr<ToDetail>> KeyboardKey::toDetailBinding(SpecificCondition condition, Layer layer) {
    // Both closures hold this pointer, so a shared_ptr must already own the key; otherwise
    // shared_from_this throws.
    auto self = std::static_pointer_cast<KeyboardKey>(shared_from_this());
    return {
        [self, condition, layer] { return self->toDetail(condition, layer); },
        [self, condition, layer](std::shared_ptr<ToDetail> target) {
            self->setToDetail(condition, layer, std::move(target));
        },
    };
}

void KeyboardKey::resetAllToDetails() {
    ActionScope action("Reset");
    // A slot on the shared default has no own layer and is skipped; layer() would create a target
    // there.
    for (SpecificCondition condition : allConditions())
        for (Layer layer : allLayers())
            if (const auto& own = toDetailCollection_->condition(condition)->ownLayer(layer)) own->reset();
}

Json KeyboardKey::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::uint64_t KeyboardKey::lastWriteInTree() const { return storedLastWrite(*this); }

std::shared_ptr<KeyboardKey> KeyboardKey::fromJson(const Json& value, const CodingPath& path) {
    // A match ends the read here, before the type check and the member walk.
    if (auto prebuilt = PrebuiltKeys::find(value, path)) return prebuilt;
    json_read::object(value, path, "KeyboardKey");
    // The id and both detail pointers stay unset until readStored fills them.
    auto key = std::make_shared<KeyboardKey>(DecodeTag{});
    readStored(*key, value, path);
    key->indicator_ = false;
    return key;
}

} // namespace kq
