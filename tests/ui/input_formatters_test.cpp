/*
 * Checks the text formatters of the UI kit against tables of typed and expected values. The first
 * three tests pass edit values straight to the formatters, so text and caret are compared without
 * a widget. The last one attaches the formatters to a QLineEdit and sends key clicks, which covers
 * the way from a key press to the shaped text. Each row runs under SCOPED_TRACE, so a failure
 * names its row.
 */
#include "ui/kit/input_formatters.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(InputFormattersTest, PhoneNumbersGroupedThreeThreeFour) {
    struct Case {
        const char *typed;
        const char *kept;
    };
    // Non-digits are dropped and the first ten digits are grouped: "(55) 1234-5678 ext. 99" leaves
    // 551234567899, is cut to 5512345678 and gives "551 234 5678". A space appears only when a
    // digit follows it, so "123" has none.
    const Case cases[] = {
        {"1234567890", "123 456 7890"},
        {"123-45", "123 45"},
        {"1234", "123 4"},
        {"123", "123"},
        {"12 34 56 78 90 12", "123 456 7890"},
        {"(55) 1234-5678 ext. 99", "551 234 5678"},
        {"abc", ""},
        {"", ""},
        {"123456", "123 456"},
        {"1234567", "123 456 7"},
        {"٣٤٥", ""}, // only the ASCII digits count
    };
    const SpacePhoneFormatter formatter;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // No expected text is two characters long, so a formatter that merely kept this caret
        // would fail the checks below.
        const EditValue typed{QString::fromUtf8(c.typed), 2, 2};
        const EditValue kept = formatter.formatEditUpdate(EditValue{}, typed);
        EXPECT_EQ(kept.text.toStdString(), c.kept);
        EXPECT_EQ(kept.selectionStart, kept.text.size()); // caret at the end
        EXPECT_EQ(kept.selectionEnd, kept.text.size());
    }
}

TEST(InputFormattersTest, DotsLimiterRefusesMalformedAddresses) {
    struct Case {
        const char *typed;
        bool accepted;
    };
    // A dot needs a character before it, a part holds at most three characters, and three dots are
    // the most. "192.168." passes because a single trailing dot is a half-typed address, while
    // "1.2.3.4." has a fourth dot.
    const Case cases[] = {
        {"192.168.1.100", true},     {".1", false},     {"10..1", false},  {"1.2.3.4.5", false}, {"1921.1", false},
        {"192.168.", true},          {"", true},        {"1.2.3.4", true}, {"1.2.3.", true},     {"1.2.3.4.", false},
        {"255.255.255.2555", false}, {"abc.def", true}, // letters are the companion filter's business
    };
    const DotsLimiterFormatter formatter;
    // This text differs from every typed text in the table, so a refusal, which returns the old
    // value whole, can't be mistaken for an acceptance.
    const EditValue old{QStringLiteral("192.16"), 6, 6};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const EditValue typed = EditValue::caretAtEnd(QString::fromUtf8(c.typed));
        const EditValue kept = formatter.formatEditUpdate(old, typed);
        EXPECT_EQ(kept, c.accepted ? typed : old);
    }
}

TEST(InputFormattersTest, CharacterFiltersAndLengthLimit) {
    struct Case {
        const char *name;
        InputFormatterList formatters;
        EditValue old;
        EditValue typed;
        EditValue kept;
    };
    const auto digits = AllowCharactersFormatter::digitsOnly();
    const auto oneLine = AllowCharactersFormatter::singleLine();
    const auto ipChars = std::make_shared<const AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[0-9.]")));
    const auto limit15 = std::make_shared<const LengthLimitingFormatter>(15);
    const auto limit3 = std::make_shared<const LengthLimitingFormatter>(3);
    const auto dots = std::make_shared<const DotsLimiterFormatter>();
    // The caret moves back by the number of characters dropped before it: in "1a2b3" it stands at
    // 4, loses a and b, and ends at 2. With a limit of 3, a full "abc" stays as it was, but "a"
    // still has room, so the paste is cut.
    const Case cases[] = {
        {"digits keep the caret after the kept ones",
         {digits},
         {},
         {QStringLiteral("1a2b3"), 4, 4},
         {QStringLiteral("123"), 2, 2}},
        {"digits drop a sign and a decimal point",
         {digits},
         {},
         {QStringLiteral("-12.5"), 5, 5},
         {QStringLiteral("125"), 3, 3}},
        {"one line", {oneLine}, {}, {QStringLiteral("a\nb\r\nc"), 6, 6}, {QStringLiteral("abc"), 3, 3}},
        {"typing past the limit keeps the old text",
         {limit3},
         {QStringLiteral("abc"), 3, 3},
         {QStringLiteral("abcd"), 4, 4},
         {QStringLiteral("abc"), 3, 3}},
        {"a long paste is cut to the limit",
         {limit3},
         {QStringLiteral("a"), 1, 1},
         {QStringLiteral("abcdef"), 6, 6},
         {QStringLiteral("abc"), 3, 3}},
        {"address chain accepts",
         {ipChars, dots, limit15},
         {QStringLiteral("10.0.0"), 6, 6},
         {QStringLiteral("10.0.0.1"), 8, 8},
         {QStringLiteral("10.0.0.1"), 8, 8}},
        {"address chain drops a letter",
         {ipChars, dots, limit15},
         {QStringLiteral("10.0"), 4, 4},
         {QStringLiteral("10.0x"), 5, 5},
         {QStringLiteral("10.0"), 4, 4}},
        {"address chain refuses a fifth character after a dot",
         {ipChars, dots, limit15},
         {QStringLiteral("10.100"), 6, 6},
         {QStringLiteral("10.1000"), 7, 7},
         {QStringLiteral("10.100"), 6, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputFormatters::apply(c.formatters, c.old, c.typed), c.kept);
    }
}

TEST(InputFormattersTest, AttachedFormattersShapeWhatIsTyped) {
    struct Case {
        const char *name;
        InputFormatterList formatters;
        const char *keys;
        const char *expected;
    };
    // The text is shaped after each key, so a refused key leaves no trace for the next one. The
    // address loses the leading dot, the doubled dot, the second 8, the fourth dot and the final
    // 5, which would make "1005".
    const Case cases[] = {
        {"phone", {std::make_shared<const SpacePhoneFormatter>()}, "(55)12-34x56789012", "551 234 5678"},
        {"address",
         {std::make_shared<const AllowCharactersFormatter>(QRegularExpression(QStringLiteral("[0-9.]"))),
          std::make_shared<const DotsLimiterFormatter>()},
         ".192..1688.1.100.5",
         "192.168.1.100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit edit;
        InputFormatters::attach(&edit, c.formatters);
        edit.show();
        QTest::keyClicks(&edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit.text().toStdString(), c.expected);
        EXPECT_EQ(edit.cursorPosition(), edit.text().size());
        // A text set by the program is taken as it is and becomes the base of the next edit.
        edit.setText(QStringLiteral("12"));
        // "123" suits both rows: three digits get no space in a phone number and fit in one
        // address part.
        QTest::keyClicks(&edit, QStringLiteral("3"));
        EXPECT_EQ(edit.text(), QStringLiteral("123"));
    }
}

} // namespace
} // namespace corvane
