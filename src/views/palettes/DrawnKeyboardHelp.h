#pragma once

// The help text of a drawn key that has none of its own: "keycode: " and the key code.

#include <QString>

namespace kq {

template <class Code>
QString keyHelpText(const Code& code) {
    const auto category = code.categoryKey();
    const auto raw = code.rawValue();
    return QStringLiteral("keycode: %1(%2)")
        .arg(QString::fromUtf8(category.data(), qsizetype(category.size())),
             QString::fromUtf8(raw.data(), qsizetype(raw.size())));
}

} // namespace kq
