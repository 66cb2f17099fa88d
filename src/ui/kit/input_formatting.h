#pragma once

#include "base/text/date_input.h"

#include <QList>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The kind of text a field asks for; it chooses the input-method hints.
enum class TextInputType { text, multiline, number, emailAddress, phone };
// What the Return key does in a one-line field: nothing more, or move on to the next field.
enum class TextInputAction { done, next };

using InputFormatters = QList<std::shared_ptr<const TextInputFormatter>>;

// Passes every edit the user makes through the formatters, in order; when they change the text, the
// field takes their text and caret.
void attachFormatters(QLineEdit* edit, InputFormatters formatters);
void attachFormatters(QPlainTextEdit* edit, InputFormatters formatters, int maxLength = -1);

void applyTextInputType(QWidget* editor, TextInputType type);
void applyTextInputAction(QLineEdit* edit, TextInputAction action);

// Takes the keyboard focus from the editor when the user presses anywhere outside it.
void unfocusOnTapOutside(QWidget* editor);
