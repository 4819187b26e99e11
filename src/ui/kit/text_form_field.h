#pragma once

#include "ui/kit/field_validation.h"
#include "ui/kit/input_decoration.h"
#include "ui/kit/input_formatters.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

namespace corvane {

class AppTextLabel;
class OutlinedBox;

// When a field validates itself.
enum class AutovalidateMode { disabled, always, onUserInteraction };

struct TextFieldOptions {
    bool isRequired = true;
    QString msgError = FieldValidation::kDefaultMessage;
    FieldValidator validator{};
    QString hintText{};
    bool enabled = true;
    bool readOnly = false;
    bool isPassword = false;
    bool hiddenPassword = false;
    bool isNumeric = false;
    bool isPhone = false;
    std::optional<InputFormatterList> inputFormatters{}; // replaces the default formatters
    std::optional<OutlineIcon> prefixIcon{};
    std::optional<OutlineIcon> suffixIcon{};
    AutovalidateMode autovalidateMode = AutovalidateMode::disabled;
    std::function<void(const QString &)> onFieldSubmitted{};
};

// The labelled text field of every form: outlined, filled, a label that floats, an optional
// eye button for passwords, and its validation message underneath.
class TextFormField : public QWidget {
    Q_OBJECT
public:
    TextFormField(const QString &label, const TextFieldOptions &options = {}, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_edit; }
    OutlinedBox *box() const { return m_box; }
    QString shownLabel() const;
    const InputDecoration &decoration() const { return m_decoration; }

    // Runs the validation rule and shows its verdict; true when valid.
    bool validate();
    // Forgets the last verdict: no message, the normal outline.
    void resetValidation();
    std::optional<QString> errorText() const { return m_error; }
    // The message line under the field (hidden when valid or when the message is empty).
    AppTextLabel *errorLabel() const { return m_errorLabel; }
    bool isObscured() const;
    void togglePassword();
    QToolButton *eyeButton() const { return m_eye; }

signals:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshLook();
    InputDecoration themedDecoration() const;
    void layoutEditor();

    TextFieldOptions m_options;
    QString m_label;
    InputDecoration m_decoration;
    OutlinedBox *m_box;
    QLineEdit *m_edit;
    QToolButton *m_eye = nullptr;
    QWidget *m_prefix = nullptr;
    QWidget *m_suffix = nullptr;
    AppTextLabel *m_errorLabel;
    std::optional<QString> m_error;
    bool m_interacted = false;
    bool m_hidden = false;
};

} // namespace corvane
