/*
 * Checks the text field, check box, switch and date box, from their plain rules up to clicks and
 * key strokes. Static functions such as FieldValidation::validate and InputSwitch::lookFor are
 * compared with tables; widgets are then shown and driven so that their visible state can be read.
 * Callbacks write into locals of the test, where a missing or doubled call shows up. The AppTheme
 * instance and the picker function of DateFormField are shared beyond a single widget, so a test
 * sets the one it relies on before it builds widgets.
 */
#include "ui/kit/app_text_label.h"
#include "ui/kit/blocked_widget.h"
#include "ui/kit/form_widgets.h"
#include "ui/kit/outlined_box.h"
#include "ui/kit/spinner.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/design_scale.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace corvane {
namespace {

TEST(FormFieldsTest, ValidationRules) {
    // Three verdicts that are easy to confuse: a message, an empty message and no value. The
    // optional decides, not the text: silent returns an optional that holds an empty string and so
    // fails the field, while passing returns an empty optional.
    const FieldValidator failing = [](const QString &) { return std::optional<QString>(QStringLiteral("Mal")); };
    const FieldValidator silent = [](const QString &) { return std::optional<QString>(QString()); };
    const FieldValidator passing = [](const QString &) { return std::optional<QString>(); };
    struct Case {
        const char *name;
        bool required;
        FieldValidator validator;
        QString msgError;
        QString text;
        std::optional<QString> expected;
    };
    const QString standard = FieldValidation::kDefaultMessage;
    // The rows show the order of the rules. A field that is not required passes whatever its
    // validator would say. Otherwise a screen validator replaces the built-in empty check, so it
    // can even accept an empty text; without one, an empty text fails. Text is not trimmed, so
    // three blanks count as filled.
    const Case cases[] = {
        {"empty required", true, {}, standard, QString(), QStringLiteral("Campo requerido*")},
        {"filled required", true, {}, standard, QStringLiteral("x"), std::nullopt},
        {"blanks are not empty", true, {}, standard, QStringLiteral("   "), std::nullopt},
        {"not required skips a failing validator", false, failing, standard, QString(), std::nullopt},
        {"screen validator decides", true, failing, standard, QStringLiteral("x"), QStringLiteral("Mal")},
        {"screen validator passes an empty text", true, passing, standard, QString(), std::nullopt},
        {"empty message still fails", true, {}, QString(), QString(), QString()},
        {"empty verdict still fails", true, silent, standard, QStringLiteral("x"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldValidation::validate(c.required, c.validator, c.msgError, c.text), c.expected);
    }
    EXPECT_EQ(FieldValidation::label(QStringLiteral("Usuario"), true), QStringLiteral("Usuario *"));
    EXPECT_EQ(FieldValidation::label(QStringLiteral("Usuario"), false), QStringLiteral("Usuario"));
    EXPECT_EQ(FieldValidation::label(QString(), true), QString());
}

TEST(FormFieldsTest, FieldShowsTheVerdictOfItsRule) {
    AppTheme::instance().apply(false);
    struct Case {
        const char *name;
        TextFieldOptions options;
        QString text;
        bool valid;
        bool messageShown;
        const char *message;
    };
    // An empty msgError still makes the field invalid but leaves no text to show, hence separate
    // columns for valid and messageShown. The "not required" row carries a validator that would
    // fail, so a pass proves that its verdict is not used.
    const Case cases[] = {
        {"empty required", {}, QString(), false, true, "Campo requerido*"},
        {"small field without message", {.msgError = QString()}, QString(), false, false, ""},
        {"not required",
         {.isRequired = false,
          .validator = [](const QString &) { return std::optional<QString>(QStringLiteral("nunca")); }},
         QString(),
         true,
         false,
         ""},
        {"blanks", {}, QStringLiteral("  "), true, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextFormField field(QStringLiteral("Usuario"), c.options);
        field.resize(300, 80);
        // Needed before the label check: isVisible stays false as long as the field itself is
        // hidden.
        field.show();
        field.setText(c.text);
        EXPECT_EQ(field.validate(), c.valid);
        EXPECT_EQ(field.errorLabel()->isVisible(), c.messageShown);
        if (c.messageShown) {
            EXPECT_EQ(field.errorLabel()->text().toStdString(), c.message);
        }
        // Invalid: a red outline, with or without a message.
        EXPECT_EQ(field.box()->look().border.rgba(), c.valid ? 0xFFE7E7E7u : 0xFFEF4444u);
    }
    TextFormField optional(QStringLiteral("Correo"), {.isRequired = false});
    EXPECT_EQ(optional.shownLabel(), QStringLiteral("Correo"));
    TextFormField required(QStringLiteral("Correo"));
    EXPECT_EQ(required.shownLabel(), QStringLiteral("Correo *"));
}

TEST(FormFieldsTest, PasswordPhoneNumericAndReadOnlyFields) {
    AppTheme::instance().apply(false);
    TextFormField password(QStringLiteral("Contraseña"), {.isPassword = true, .hiddenPassword = true});
    password.show();
    ASSERT_NE(password.eyeButton(), nullptr);
    EXPECT_TRUE(password.isObscured());
    password.eyeButton()->click();
    EXPECT_FALSE(password.isObscured());
    password.eyeButton()->click();
    EXPECT_TRUE(password.isObscured());

    TextFormField phone(QStringLiteral("Teléfono"), {.isPhone = true});
    phone.show();
    phone.lineEdit()->setFocus();
    // The pasted text goes through the phone formatting. Its digits are 5512345678901; the first
    // ten are kept and grouped as "551 234 5678", while letters, signs and the last three digits
    // are dropped.
    QApplication::clipboard()->setText(QStringLiteral("(55) 1234-abc 5678 901"));
    phone.lineEdit()->paste();
    EXPECT_EQ(phone.text(), QStringLiteral("551 234 5678"));
    EXPECT_EQ(phone.lineEdit()->cursorPosition(), phone.text().size());

    TextFormField numeric(QStringLiteral("Puerto"), {.isNumeric = true});
    numeric.show();
    // Each key is a separate edit, and the field keeps digits only: the minus, the a and the dot
    // are refused, leaving 3050.
    QTest::keyClicks(numeric.lineEdit(), QStringLiteral("-30a5.0"));
    EXPECT_EQ(numeric.text(), QStringLiteral("3050"));

    TextFormField custom(QStringLiteral("Servidor"),
                         {.inputFormatters = InputFormatterList{std::make_shared<const DotsLimiterFormatter>()}});
    custom.show();
    // The second dot is refused and typing goes on after it, so the 2 still arrives.
    QTest::keyClicks(custom.lineEdit(), QStringLiteral("1..2"));
    EXPECT_EQ(custom.text(), QStringLiteral("1.2"));

    TextFormField readOnly(QStringLiteral("Folio"), {.readOnly = true});
    readOnly.setText(QStringLiteral("F-1"));
    readOnly.show();
    // A read-only QLineEdit can still take focus, so NoFocus and mouse transparency are what keep
    // a click from entering the field.
    EXPECT_EQ(readOnly.lineEdit()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(readOnly.lineEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::mouseClick(readOnly.lineEdit(), Qt::LeftButton);
    EXPECT_FALSE(readOnly.lineEdit()->hasFocus());

    TextFormField disabled(QStringLiteral("Folio"), {.enabled = false});
    EXPECT_FALSE(disabled.lineEdit()->isEnabled());
}

TEST(FormFieldsTest, AutovalidationAndSubmission) {
    AppTheme::instance().apply(false);
    QString submitted;
    TextFormField always(QStringLiteral("Usuario"),
                         {.autovalidateMode = AutovalidateMode::always,
                          .onFieldSubmitted = [&submitted](const QString &text) { submitted = text; }});
    always.show();
    // In this mode the empty required field has an error before any input or call to validate;
    // typing removes it.
    EXPECT_TRUE(always.errorText().has_value());
    QTest::keyClicks(always.lineEdit(), QStringLiteral("ana"));
    EXPECT_FALSE(always.errorText().has_value());
    QTest::keyClick(always.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringLiteral("ana"));

    TextFormField onTouch(QStringLiteral("Usuario"), {.autovalidateMode = AutovalidateMode::onUserInteraction});
    onTouch.show();
    onTouch.setText(QString()); // not an interaction
    EXPECT_FALSE(onTouch.errorText().has_value());
    // Typing and deleting leaves the text as empty as before, but the user has now touched the
    // field, so the same empty text that gave no error above gives one here.
    QTest::keyClicks(onTouch.lineEdit(), QStringLiteral("a"));
    QTest::keyClick(onTouch.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(onTouch.errorText(), QStringLiteral("Campo requerido*"));
}

TEST(FormFieldsTest, OutlineDecorationInBothThemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::instance().apply(dark);
        TextFormField field(QStringLiteral("Usuario"), {.hintText = QStringLiteral("usuario@tienda")});
        const InputDecoration &d = field.decoration();
        // The normal and the focused outline share one colour per theme and differ in width: 1.5
        // at rest, 1.2 with focus. The error colour is the same in both themes.
        EXPECT_EQ(d.enabledBorder.rgba(), dark ? 0xFFFFFFFFu : 0xFFE7E7E7u);
        EXPECT_DOUBLE_EQ(d.enabledBorderWidth, 1.5);
        EXPECT_EQ(d.focusedBorder.rgba(), dark ? 0xFFFFFFFFu : 0xFFE7E7E7u);
        EXPECT_DOUBLE_EQ(d.focusedBorderWidth, 1.2);
        EXPECT_EQ(d.errorBorder.rgba(), 0xFFEF4444u);
        EXPECT_DOUBLE_EQ(d.errorBorderWidth, 1.2);
        EXPECT_DOUBLE_EQ(d.radius, 10);
        EXPECT_TRUE(d.filled);
        EXPECT_DOUBLE_EQ(d.contentPaddingH, 10);
        EXPECT_DOUBLE_EQ(d.contentPaddingV, 0);
        EXPECT_DOUBLE_EQ(d.labelStyle.size, 12);
        EXPECT_EQ(d.errorMaxLines, 1);
        // The label floats with focus or text; the hint shows only then.
        field.show();
        EXPECT_FALSE(field.box()->isLabelFloating());
        EXPECT_TRUE(field.lineEdit()->placeholderText().isEmpty());
        // Text set by code is enough to float the label, without focus. The placeholder is then
        // filled in as well, though QLineEdit paints it only while it has no text.
        field.setText(QStringLiteral("a"));
        EXPECT_TRUE(field.box()->isLabelFloating());
        EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("usuario@tienda"));
    }
    AppTheme::instance().apply(false);
}

TEST(FormFieldsTest, CheckBoxStates) {
    AppTheme::instance().apply(false);
    std::vector<bool> changes;
    const auto record = [&changes](bool value) { changes.push_back(value); };
    InputCheckBox enabled(record, QStringLiteral("Recordarme"), false,
                          {.description = QStringLiteral("Guarda el usuario")});
    enabled.show();
    ASSERT_NE(enabled.box(), nullptr);
    EXPECT_EQ(enabled.spinner(), nullptr);
    EXPECT_EQ(enabled.activeColor().rgba(), 0xFFFFC107u);
    ASSERT_NE(enabled.infoIcon(), nullptr);
    EXPECT_TRUE(enabled.infoIcon()->toolTip().contains(QStringLiteral("Guarda el usuario")));
    // The box keeps its own value: nothing answers the callback between the clicks, yet the second
    // one reports false.
    QTest::mouseClick(enabled.box(), Qt::LeftButton);
    QTest::mouseClick(enabled.box(), Qt::LeftButton);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    changes.clear();
    InputCheckBox disabled(record, QStringLiteral("Recordarme"), false, {.enable = false});
    disabled.show();
    EXPECT_TRUE(disabled.blocker()->isBlocked());
    EXPECT_EQ(disabled.infoIcon(), nullptr);
    // toggle is called directly, past the mouse blocker, so the disabled state has to hold in
    // toggle as well.
    disabled.toggle();
    QTest::mouseClick(disabled.box(), Qt::LeftButton);
    EXPECT_TRUE(changes.empty());

    InputCheckBox loading(record, QStringLiteral("Recordarme"), true, {.isLoading = true});
    loading.show();
    // While loading, the spinner takes the place of the box, so there is nothing to click; calling
    // toggle directly must still report no change.
    EXPECT_EQ(loading.box(), nullptr);
    ASSERT_NE(loading.spinner(), nullptr);
    EXPECT_TRUE(loading.spinner()->isVisible());
    loading.toggle();
    EXPECT_TRUE(changes.empty());
}

TEST(FormFieldsTest, SwitchLooksScaleAndState) {
    struct Case {
        const char *name;
        SwitchOptions options;
        bool dark;
        QRgb trackOn;
        QRgb trackOff;
        QRgb thumbOff;
        QRgb outlineOn;
    };
    // Colours are 0xAARRGGBB: 0x8A000000 is black with alpha 138 of 255, about 54 percent, and
    // 0x00000000 leaves no visible outline. activeColor changes the on track alone, while
    // isModeDark changes all four colours.
    const Case cases[] = {
        {"default light", {}, false, 0xFF3B6AC0, 0xFFE6E0E9, 0xFF79747E, 0x00000000},
        {"default dark", {}, true, 0xFF3B6AC0, 0xFF36343B, 0xFF938F99, 0x00000000},
        {"own colour",
         {.activeColor = AppColors::buttonPrimary},
         false,
         0xFF9AD92A,
         0xFFE6E0E9,
         0xFF79747E,
         0x00000000},
        {"theme switch", {.isModeDark = true}, false, 0x8A000000, 0xFF90CAF9, 0xFFFFC107, 0x4DFFFFFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SwitchLook look = InputSwitch::lookFor(c.options, c.dark);
        EXPECT_EQ(look.trackOn.rgba(), c.trackOn);
        EXPECT_EQ(look.trackOff.rgba(), c.trackOff);
        EXPECT_EQ(look.thumbOff.rgba(), c.thumbOff);
        EXPECT_EQ(look.outlineOn.rgba(), c.outlineOn);
    }
    // Twice the width factor, held to 0.8..1.
    const std::pair<double, double> scales[] = {{1920, 1.0}, {960, 1.0}, {384, 0.8}, {800, 0.8333333333333334}};
    // Worked out, 960 gives 2 times 960 / 1920 = 1, and 800 gives 0.8333. By the same ratio 384
    // would give 0.4 and is raised to 0.8, and 1920 would give 2 and is cut to 1.
    for (const auto &[width, expected] : scales)
        EXPECT_DOUBLE_EQ(InputSwitch::switchScale(DesignScale::textScaleForWidth(width)), expected) << width;

    std::vector<bool> changes;
    InputSwitch live(QStringLiteral("Modo oscuro"), false,
                     {.description = QStringLiteral("Cambia el tema"),
                      .onChanged = [&changes](bool value) { changes.push_back(value); }});
    live.show();
    ASSERT_NE(live.infoIcon(), nullptr);
    QTest::mouseClick(live.toggleWidget(), Qt::LeftButton);
    EXPECT_TRUE(live.value());
    EXPECT_EQ(changes, std::vector<bool>{true});
    // Without onChanged the switch is inert, so the click leaves its value true.
    InputSwitch inert(QStringLiteral("Modo oscuro"), true);
    inert.show();
    EXPECT_FALSE(inert.isInteractive());
    QTest::mouseClick(inert.toggleWidget(), Qt::LeftButton);
    EXPECT_TRUE(inert.value());
}

TEST(FormFieldsTest, DateBoxOpensClearsAndShowsItsText) {
    AppTheme::instance().apply(false);
    std::vector<DatePickerRequest> requests;
    // What the test's picker returns. Empty means that the user dismissed it. The lambda reads it
    // by reference at each call, so it can be changed between clicks.
    std::optional<QDate> answer;
    DateFormField::setPicker([&](const DatePickerRequest &request, QWidget *) {
        requests.push_back(request);
        return answer;
    });
    // Holds optionals so that a clear, recorded as nullopt, differs from no call at all.
    std::vector<std::optional<QDate>> changes;
    const auto record = [&changes](std::optional<QDate> date) { changes.push_back(date); };
    const QDate first(2020, 1, 1);
    const QDate last(2026, 12, 31);
    struct Case {
        const char *name;
        std::optional<QDate> selected;
        QString placeholder;
        const char *shown;
        bool clear;
    };
    // The date is written day first, so 5 March 2026 reads 05/03/2026. An empty placeholder falls
    // back to Seleccionar fecha.
    const Case cases[] = {
        {"with a date", QDate(2026, 3, 5), QStringLiteral("Desde"), "05/03/2026", true},
        {"placeholder", std::nullopt, QStringLiteral("Desde"), "Desde", false},
        {"no placeholder", std::nullopt, QString(), "Seleccionar fecha", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DateFormField box(c.selected, first, QStringLiteral("Fecha inicial"), QDate(2026, 1, 1), c.placeholder, last,
                          record);
        EXPECT_EQ(box.shownText().toStdString(), c.shown);
        EXPECT_EQ(box.showsClear(), c.clear);
        EXPECT_EQ(box.textColor(), c.selected ? AppTheme::current().textColor : AppColors::gris);
        EXPECT_EQ(box.iconColor(), c.selected ? AppTheme::current().textColor : AppColors::grisPalido);
    }

    DateFormField box(QDate(2026, 3, 5), first, QStringLiteral("Fecha inicial"), QDate(2026, 1, 1),
                      QStringLiteral("Desde"), last, record);
    box.resize(260, 44);
    box.show();
    // Dismissed picker: nothing happens.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].firstDate, first);
    EXPECT_EQ(requests[0].lastDate, last);
    // The picker is asked to open at the initial date given to the constructor, not at the
    // selected 5 March.
    EXPECT_EQ(requests[0].initialDate, QDate(2026, 1, 1));
    EXPECT_EQ(requests[0].helpText, QStringLiteral("Fecha inicial"));
    EXPECT_TRUE(changes.empty());
    // Confirmed: the date goes to the callback; the box waits for the screen to set it.
    answer = QDate(2026, 4, 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 20));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], QDate(2026, 4, 1));
    EXPECT_EQ(box.shownText(), QStringLiteral("05/03/2026"));
    // The close icon clears: no date to the callback, the placeholder shows.
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.clearRect().center());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::nullopt);
    // Unlike a picked date, a clear changes the box at once, without waiting for the screen.
    EXPECT_EQ(box.shownText(), QStringLiteral("Desde"));
    EXPECT_EQ(requests.size(), 2u);

    DateFormField blocked(QDate(2026, 3, 5), first, QString(), first, QString(), last, record, {.enabled = false});
    blocked.resize(260, 44);
    blocked.show();
    // A disabled box must ignore both click targets, the close icon and the body, so both counts
    // stay at two.
    QTest::mouseClick(&blocked, Qt::LeftButton, {}, blocked.clearRect().center());
    QTest::mouseClick(&blocked, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(requests.size(), 2u);
    // The picker is static and captures locals of this test by reference, so it is removed before
    // they go out of scope.
    DateFormField::setPicker({});
}

} // namespace
} // namespace corvane
