#include "model/actions/Combo.h"

#include "model/EnumCoding.h"

namespace kq {

// The placeholders' ids are the same in every run, so that a configuration with nothing selected
// writes the same file in every run.
const std::shared_ptr<Combo>& Combo::placeholder() {
    static const std::shared_ptr<Combo> combo = [] {
        auto made = std::make_shared<Combo>(std::make_shared<ToDetail>());
        made->id_ = Uuid::named("no combo selected");
        return made;
    }();
    return combo;
}

Json Combo::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

// The id of a combo that a file gives none: drawn from its place in the document ("comboCollection.
// condition3.layer2._collection[4]"), so that every reading of the file gives it the same one, and
// another place another.
Uuid Combo::idOfPlace(const CodingPath& path) { return Uuid::named(path.text()); }

std::shared_ptr<Combo> Combo::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "Combo");
    auto combo = std::make_shared<Combo>(nullptr);
    readStored(*combo, value, path);
    return combo;
}

} // namespace kq
