#pragma once

// The order combos are tried in: the rule file lists them so, the combo list can show them so, and
// the key recorder looks for a combo so. It is the model's, so none of them needs the exporter.

#include "model/actions/ComboCollection.h"

namespace kq {

// Combos with more keys first; combos with as many keys keep their order (stable).
void sortCombos(ComboArray::Combos& combos);

} // namespace kq
