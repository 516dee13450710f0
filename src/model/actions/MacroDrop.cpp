#include "model/actions/MacroDrop.h"

#include <unordered_set>

#include "model/ChangeHub.h"
#include "model/Coding.h"
#include "model/actions/Macro.h"
#include "model/document/Configuration.h"

namespace kq {

std::shared_ptr<Macro> macroFromDropPayload(std::string_view bytes) {
    if (bytes.size() > maxMacroPayloadSize) return nullptr;
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return nullptr;
    try {
        RecordingPause pause;
        return Macro::fromJson(json);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void addDroppedMacro(Configuration& configuration, const std::shared_ptr<Macro>& macro) {
    if (!macro) return;
    MacroCollection& macros = *configuration.macroCollection();

    std::unordered_set<Uuid> macroIds;
    std::unordered_set<Uuid> stepIds;
    for (const auto& existing : macros._collection()) {
        macroIds.insert(existing->id());
        for (const auto& step : existing->toDetailCollection()->_collection()) stepIds.insert(step->id());
    }

    {
        // The dropped macro is not part of any document yet: making it fit is not a user action.
        RecordingPause pause;
        if (macro->dictionary_key()) macro->setDictionary_key(std::nullopt);
        if (macroIds.contains(macro->id())) macro->setId(Uuid::random());

        ToDetail_macroCollection& steps = *macro->toDetailCollection();
        bool renamed = false;
        auto ordered = steps.collection();
        for (const auto& step : steps._collection()) {
            if (!stepIds.contains(step->id())) continue;
            step->setId(Uuid::random());
            renamed = true;
        }
        // The order list names steps by id, so it is rebuilt after a step got a new one.
        if (renamed) steps.setCollection(std::move(ordered));
    }

    ActionScope scope("Add Macro");
    auto list = macros.collection();
    list.push_back(macro);
    macros.setCollection(std::move(list));
}

} // namespace kq
