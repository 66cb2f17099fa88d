/*
 * Checks two input formatters by handing formatEditUpdate the value before an edit and the value
 * the edit proposes, then comparing the text and both selection ends of what comes back. Each
 * _data slot fills a table, and Qt Test runs the slot of the same name once per row, fetching
 * columns by name. The date mask depends on both values, while the character filter is given a
 * constant old value.
 */
#include "support/test_registry.h"

#include "base/text/date_input.h"

Q_DECLARE_METATYPE(TextEditingValue)

namespace {

// The caret sits after the last UTF-16 unit, so an emoji at the end counts as two positions.
TextEditingValue typed(const QString& text) {
    return TextEditingValue::collapsed(text, int(text.size()));
}

} // namespace

class TestDateInput : public QObject {
    Q_OBJECT

private slots:
    void dateMask_data();
    void dateMask();
    void safeFilter_data();
    void safeFilter();
};

void TestDateInput::dateMask_data() {
    QTest::addColumn<TextEditingValue>("before");
    QTest::addColumn<TextEditingValue>("after");
    QTest::addColumn<TextEditingValue>("expected");
    QTest::newRow("first digit") << typed("") << typed("1") << typed("1");
    QTest::newRow("day complete adds slash") << typed("1") << typed("12") << typed("12/");
    QTest::newRow("third digit") << typed("12/") << typed("12/0") << typed("12/0");
    QTest::newRow("month complete adds slash") << typed("12/0") << typed("12/05") << typed("12/05/");
    QTest::newRow("year digits") << typed("12/05/202") << typed("12/05/2024") << typed("12/05/2024");
    QTest::newRow("eleventh character refused") << typed("12/05/2024") << typed("12/05/20245") << typed("12/05/2024");
    // The proposed text is the same "12" as in the row that adds a slash; the longer old text
    // marks this as a deletion. Without that distinction the slash would come back each time it is
    // deleted.
    QTest::newRow("deleting the slash") << typed("12/") << typed("12") << typed("12");
    QTest::newRow("cleared") << typed("12/05") << typed("") << typed("");
    // Five characters normally earn a second slash, but the length did not grow from 5, so text
    // and caret stay as proposed.
    QTest::newRow("replacement of same length")
        << typed("12/05") << TextEditingValue{"12/06", 5, 5} << TextEditingValue{"12/06", 5, 5};
    // Two characters arrive selected from 0 to 2; the result gains the slash and a collapsed caret
    // at 3.
    QTest::newRow("paste of two characters") << typed("") << TextEditingValue{"31", 0, 2} << typed("31/");
}

void TestDateInput::dateMask() {
    QFETCH(TextEditingValue, before);
    QFETCH(TextEditingValue, after);
    QFETCH(TextEditingValue, expected);
    const TextEditingValue result = DateText2Formatter().formatEditUpdate(before, after);
    QCOMPARE(result.text, expected.text);
    QCOMPARE(result.selectionBase, expected.selectionBase);
    QCOMPARE(result.selectionExtent, expected.selectionExtent);
}

void TestDateInput::safeFilter_data() {
    QTest::addColumn<TextEditingValue>("after");
    QTest::addColumn<TextEditingValue>("expected");
    const TextEditingValue vietnamese{"Phở bò tái, 2 tô! Ăn ở đây", 3, 7};
    QTest::newRow("Vietnamese text passes with its selection") << vietnamese << vietnamese;
    const TextEditingValue punctuation{"a.b,c:d;e!f?(g)\"h'i+j-k=l/m@n#o&p%q*r_s", 0, 0};
    QTest::newRow("allowed punctuation") << punctuation << punctuation;
    // U+00A0 lies below the kept letter range and U+3000 above it, so both pass because they are
    // white space.
    const TextEditingValue spaces{"a\tb\nc\u00A0d\u3000e", 1, 1};
    QTest::newRow("tab, line break, other white space") << spaces << spaces;
    QTest::newRow("emoji at the end") << typed("Ít cay 😀") << typed("Ít cay ");
    // The caret at 1 would still fit in "ab", yet it is expected at 2: once something is removed,
    // the old selection is dropped.
    QTest::newRow("emoji in the middle, caret moves to end")
        << TextEditingValue{"a🍜b", 1, 1} << TextEditingValue::collapsed("ab", 2);
    QTest::newRow("symbols of the emoji blocks") << typed("☀x✂y🤖z🥰") << typed("xyz");
    QTest::newRow("angle brackets, tilde, backslash") << typed("<b>~\\ok") << typed("bok");
    // U+00A5 and U+20AC fall on either side of the range; the Greek, Cyrillic and Latin letters
    // lie inside it.
    QTest::newRow("outside U+00C0 to U+1EFF") << typed("¥ΩЖ€ñ") << typed("ΩЖñ");
    QTest::newRow("first and last kept code points") << typed("\u00C0\u1EFF\u1F00") << typed("\u00C0\u1EFF");
    // This character takes two UTF-16 units, and both must go, or half a surrogate pair would
    // remain.
    QTest::newRow("other astral characters") << typed("x\U0001D11Ey") << typed("xy");
    QTest::newRow("Chinese") << typed("牛肉") << typed("");
}

void TestDateInput::safeFilter() {
    QFETCH(TextEditingValue, after);
    QFETCH(TextEditingValue, expected);
    const TextEditingValue result = DataSafeInputFormatter().formatEditUpdate(typed("x"), after);
    QCOMPARE(result.text, expected.text);
    QCOMPARE(result.selectionBase, expected.selectionBase);
    QCOMPARE(result.selectionExtent, expected.selectionExtent);
}

ZANTHOR_TEST(TestDateInput)
#include "tst_date_input.moc"
