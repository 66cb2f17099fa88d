#pragma once

#include <QString>

// The text of a field with its selection (UTF-16 offsets; -1 when there is none).
struct TextEditingValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;

    static TextEditingValue collapsed(QString text, int offset) { return {std::move(text), offset, offset}; }
    bool operator==(const TextEditingValue&) const = default;
};

// An input filter of a text field: given the value before and after an edit, the value the field takes.
class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                              const TextEditingValue& newValue) const = 0;
};

// A day/month/year mask that types the slashes itself ("12" becomes "12/"); at most 10 characters.
// It checks no digits: the field limits the keyboard.
class DateText2Formatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};

// Drops emoji and every character but ASCII letters and digits, white space, U+00C0 to U+1EFF
// (the Vietnamese letters) and . , : ; ! ? ( ) " ' + - = / @ # & % * _
class DataSafeInputFormatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                      const TextEditingValue& newValue) const override;
};
