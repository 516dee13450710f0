#include "model/actions/WithModifier.h"

namespace kq {

void WithModifier::copy(const WithModifier& from) { copyStored(*this, from); }

// A flag that is off is the value of a new object, so the file form is the lossless form too.
Json WithModifier::toJson(JsonForm form) const {
    Json out = Json::object();
    writeStored(out, *this, form);
    return out;
}

std::shared_ptr<WithModifier> WithModifier::fromJson(const Json& value, const CodingPath& path) {
    json_read::object(value, path, "WithModifier");
    auto flags = std::make_shared<WithModifier>();
    readStored(*flags, value, path);
    return flags;
}

} // namespace kq
