#pragma once

#include <QRegularExpression>
#include <QString>

#include <memory>
#include <vector>

class QLineEdit;

namespace corvane {

// The text of a field and its selection (a caret when both ends are equal).
struct EditValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static EditValue caretAtEnd(const QString &text) {
        return {text, static_cast<int>(text.size()), static_cast<int>(text.size())};
    }
    bool operator==(const EditValue &other) const = default;
};

// Given the value before an edit and the value the edit would make, answers the value to
// keep. Formatters hold no state.
class InputFormatter {
public:
    virtual ~InputFormatter() = default;
    virtual EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const = 0;
};

using InputFormatterList = std::vector<std::shared_ptr<const InputFormatter>>;

// Telephone numbers: digits only, at most 10, grouped 3-3-4 with blanks, caret at the end.
class SpacePhoneFormatter : public InputFormatter {
public:
    static constexpr int kMaxDigits = 10;
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;
};

// IPv4 addresses as they are typed: refuses a leading dot, "..", more than 3 dots or a part
// longer than 3 characters; anything else passes unchanged.
class DotsLimiterFormatter : public InputFormatter {
public:
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;
};

// Keeps only the characters that match `allowed` (one character each), moving the selection
// with the removed characters.
class AllowCharactersFormatter : public InputFormatter {
public:
    explicit AllowCharactersFormatter(QRegularExpression allowed)
        : m_allowed(std::move(allowed)) {}
    static std::shared_ptr<const InputFormatter> digitsOnly();
    static std::shared_ptr<const InputFormatter> singleLine(); // no line breaks
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;

private:
    QRegularExpression m_allowed;
};

// Refuses an edit that would make the text longer than the limit (keeps the old value);
// a longer paste is cut to the limit.
class LengthLimitingFormatter : public InputFormatter {
public:
    explicit LengthLimitingFormatter(int maxLength)
        : m_maxLength(maxLength) {}
    EditValue formatEditUpdate(const EditValue &oldValue, const EditValue &newValue) const override;

private:
    int m_maxLength;
};

class InputFormatters {
public:
    // Runs the formatters in order.
    static EditValue apply(const InputFormatterList &formatters, const EditValue &oldValue, const EditValue &newValue);
    // Applies the formatters to every edit the user makes in `edit`.
    static void attach(QLineEdit *edit, InputFormatterList formatters);
};

} // namespace corvane
