/*
 * Corrects what the user types in a line edit. attach remembers the last accepted value and sends
 * each user edit through apply, which chains the formatters; the result is written back to the
 * field and becomes the base for the next edit.
 */
#include "ui/kit/input_formatters.h"

#include <QLineEdit>
#include <QPointer>

namespace corvane {

EditValue SpacePhoneFormatter::formatEditUpdate(const EditValue &, const EditValue &newValue) const {
    QString digits;
    for (const QChar c : newValue.text) {
        // Compares with ASCII digits, so digits of other scripts are dropped, as are blanks from
        // earlier grouping.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    digits.truncate(kMaxDigits);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        text.append(digits.at(i));
        // "5551234567" becomes "555 123 4567". The second condition avoids a trailing blank: "555"
        // stays as it is, so deleting back past a blank works.
        if ((i == 2 || i == 5) && i + 1 < digits.size())
            text.append(QLatin1Char(' '));
    }
    return EditValue::caretAtEnd(text);
}

EditValue DotsLimiterFormatter::formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const {
    const QString &text = newValue.text;
    if (text.startsWith(QLatin1Char('.')) || text.contains(QStringLiteral("..")) || text.count(QLatin1Char('.')) > 3)
        return oldValue;
    // A trailing dot gives an empty last part, so "192." passes while the next octet is still to
    // be typed.
    for (const QString &part : text.split(QLatin1Char('.'))) {
        if (part.size() > 3)
            return oldValue;
    }
    return newValue;
}

std::shared_ptr<const InputFormatter> AllowCharactersFormatter::digitsOnly() {
    // One shared instance is enough, since formatters hold no state.
    static const auto formatter =
        std::make_shared<const AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[0-9]")));
    return formatter;
}

std::shared_ptr<const InputFormatter> AllowCharactersFormatter::singleLine() {
    static const auto formatter =
        std::make_shared<const AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[^\\n\\r]")));
    return formatter;
}

EditValue AllowCharactersFormatter::formatEditUpdate(const EditValue &, const EditValue &newValue) const {
    EditValue result;
    int start = newValue.selectionStart;
    int end = newValue.selectionEnd;
    for (qsizetype i = 0; i < newValue.text.size(); ++i) {
        const QString c(newValue.text.at(i));
        if (m_allowed.match(c).hasMatch()) {
            result.text.append(c);
        } else {
            // i counts positions in the unfiltered text, so each removed character before an end
            // pulls that end back by one. For digits only, "a1b2" with the caret at 4 becomes "12"
            // with the caret at 2.
            if (i < newValue.selectionStart)
                --start;
            if (i < newValue.selectionEnd)
                --end;
        }
    }
    const int size = static_cast<int>(result.text.size());
    result.selectionStart = std::clamp(start, 0, size);
    result.selectionEnd = std::clamp(end, 0, size);
    return result;
}

EditValue LengthLimitingFormatter::formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const {
    // A negative limit means no limit.
    if (m_maxLength < 0 || newValue.text.size() <= m_maxLength)
        return newValue;
    // With a limit of 5, typing into a full "abcde" changes nothing, while a paste that turns
    // "abc" into 8 characters is cut to 5.
    if (oldValue.text.size() == m_maxLength)
        return oldValue;
    return EditValue::caretAtEnd(newValue.text.left(m_maxLength));
}

EditValue InputFormatters::apply(const InputFormatterList &formatters, const EditValue &oldValue,
                                 const EditValue &newValue) {
    EditValue value = newValue;
    // Each formatter sees the previous one's result but the same old value, so order matters: a
    // length limit after a digit filter counts digits only.
    for (const auto &formatter : formatters) {
        if (formatter)
            value = formatter->formatEditUpdate(oldValue, value);
    }
    return value;
}

void InputFormatters::attach(QLineEdit *edit, InputFormatterList formatters) {
    if (formatters.empty())
        return;
    // Shared by both handlers, so text set by code becomes the old value of the next user edit.
    auto last = std::make_shared<EditValue>(EditValue::caretAtEnd(edit->text()));
    QPointer<QLineEdit> guard(edit);
    // Programmatic changes become the new base; the user's edits go through the formatters.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [guard, last] {
        // Needs textEdited to run before textChanged on a user edit; otherwise the old value would
        // be lost before a formatter could return it.
        if (guard && guard->text() != last->text)
            *last = EditValue{guard->text(), guard->cursorPosition(), guard->cursorPosition()};
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [guard, last, formatters = std::move(formatters)] {
        if (!guard)
            return;
        const int caret = guard->cursorPosition();
        const EditValue proposed{guard->text(), caret, caret};
        const EditValue kept = apply(formatters, *last, proposed);
        *last = kept;
        // setText does not emit textEdited, so this cannot loop. It moves the caret to the end,
        // which is why the selection is restored afterwards.
        if (kept.text != guard->text())
            guard->setText(kept.text);
        guard->setSelection(kept.selectionStart, kept.selectionEnd - kept.selectionStart);
        if (kept.selectionStart == kept.selectionEnd)
            guard->setCursorPosition(kept.selectionEnd);
    });
}

} // namespace corvane
