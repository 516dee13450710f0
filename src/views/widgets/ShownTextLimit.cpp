#include "views/widgets/ShownTextLimit.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <algorithm>

#include "model/Limits.h"

namespace kq {

namespace {

// The first `count` characters of `text`, never half a surrogate pair.
QStringView firstCharacters(QStringView text, qsizetype count) {
    qsizetype i = 0;
    for (qsizetype seen = 0; i < text.size() && seen < count; ++seen)
        i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
    return text.first(i);
}

// Keeps the field within the limit. What an edit brought in is told from what the field held
// before it (the last text this validator passed): only that is cut, so a paste in the middle
// keeps the text after it.
class ShownTextValidator : public QValidator {
public:
    explicit ShownTextValidator(QLineEdit* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int& position) const override {
        const auto limit = qsizetype(maxShownTextLength);
        if (codePointCount(input) <= limit) {
            accepted_ = input;
            return Acceptable;
        }
        // The part of `input` that differs from what was there: a common head and tail around it.
        const QString& before = accepted_;
        qsizetype head = 0;
        const qsizetype shorter = std::min(before.size(), input.size());
        while (head < shorter && before[head] == input[head]) ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && before[before.size() - 1 - tail] == input[input.size() - 1 - tail]) ++tail;
        // Not between the two halves of a surrogate pair.
        if (head > 0 && input[head - 1].isHighSurrogate()) --head;
        if (tail > 0 && input[input.size() - tail].isLowSurrogate()) --tail;
        const QStringView kept(input);
        const qsizetype room = limit - codePointCount(kept.first(head)) - codePointCount(kept.last(tail));
        QString shortened;
        if (room >= 0) {
            const QStringView inserted = firstCharacters(kept.sliced(head, input.size() - head - tail), room);
            shortened = kept.first(head).toString() + inserted.toString() + kept.last(tail).toString();
            position = int(head + inserted.size());
        } else {
            // What was there was over the limit already (set from outside): keep its start.
            shortened = firstCharacters(kept, limit).toString();
            position = int(std::min<qsizetype>(position, shortened.size()));
        }
        input = shortened;
        accepted_ = input;
        sayShortened();
        return Acceptable;
    }

private:
    void sayShortened() const {
        // After the edit has run its course, so the tool tip is not closed by its key event.
        QTimer::singleShot(0, field_, [field = field_] {
            if (field) showLimitNotice(field, QString::fromStdString(shortenedTextNotice()));
        });
    }

    QPointer<QLineEdit> field_;
    mutable QString accepted_;
};

} // namespace

qsizetype codePointCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())) ++count;
    return count;
}

void limitToShownText(QLineEdit* field) {
    // QLineEdit's own limit counts UTF-16 units; the validator counts characters as the reader does.
    field->setValidator(new ShownTextValidator(field));
}

void showLimitNotice(QWidget* anchor, const QString& message) {
    // With the anchor's rect, which the point below it lies outside, Qt takes a notice that repeats
    // the one on show as new and gives it its full time: otherwise a repeat while the earlier
    // notice fades was dropped with it.
    QToolTip::showText(anchor->mapToGlobal(QPoint(0, anchor->height())), message, anchor, anchor->rect());
}

} // namespace kq
