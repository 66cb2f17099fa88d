/*
 * Runs edits through a chain of formatters and writes the result back only where it differs from
 * what was typed. Formatters compare the old value with the new one, so each attachment keeps the
 * last value in shared state that its connected lambdas hold. The remaining functions set input
 * hints, make Return act as Tab, and drop the focus on a press elsewhere. Connections and filters
 * are bound to the editor and end with it.
 */
#include "ui/kit/input_formatting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

TextEditingValue format(const InputFormatters& formatters, const TextEditingValue& before, TextEditingValue after) {
    for (const auto& formatter : formatters)
        after = formatter->formatEditUpdate(before, after);
    return after;
}

// Watches the whole application for mouse presses while its editor has the focus. It returns false
// in each case, so the press still reaches its target.
class TapOutsideFilter : public QObject {
public:
    explicit TapOutsideFilter(QWidget* editor) : QObject(editor), m_editor(editor) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !m_editor || !m_editor->hasFocus())
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        // Ancestors are left out because a press that the editor ignores is offered to its
        // parents, and each offer passes through here. Objects that are not widgets, such as the
        // native window, cast to null and are skipped.
        if (target && target != m_editor && !m_editor->isAncestorOf(target) && !target->isAncestorOf(m_editor))
            m_editor->clearFocus();
        return false;
    }

private:
    QPointer<QWidget> m_editor;
};

} // namespace

void attachFormatters(QLineEdit* edit, InputFormatters formatters) {
    if (formatters.isEmpty())
        return;
    // textChanged comes before textEdited, so the value before a user's edit is the one before the last change.
    struct Values {
        TextEditingValue previous;
        TextEditingValue current;
    };
    auto values = std::make_shared<Values>();
    values->current = TextEditingValue::collapsed(edit->text(), edit->cursorPosition());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, values](const QString& text) {
        // Typing 3 after "12" makes previous "12" and current "123" here, and the textEdited
        // handler then formats from the one to the other.
        values->previous = values->current;
        values->current = TextEditingValue::collapsed(text, edit->cursorPosition());
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, formatters, values](const QString& text) {
        const TextEditingValue typed = TextEditingValue::collapsed(text, edit->cursorPosition());
        const TextEditingValue result = format(formatters, values->previous, typed);
        if (result.text != text) {
            // setText() emits textChanged but not textEdited, so this handler does not run again.
            edit->setText(result.text);
            edit->setCursorPosition(std::clamp(result.selectionExtent, 0, int(result.text.size())));
        }
        // Taken anew because the textChanged from setText() recorded the caret before
        // setCursorPosition() moved it.
        values->current = TextEditingValue::collapsed(edit->text(), edit->cursorPosition());
    });
}

void attachFormatters(QPlainTextEdit* edit, InputFormatters formatters, int maxLength) {
    auto last = std::make_shared<TextEditingValue>(TextEditingValue::collapsed(edit->toPlainText(), 0));
    auto busy = std::make_shared<bool>(false);
    // This editor has no signal for user edits alone, so text set by the program is formatted too.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, formatters, last, busy, maxLength] {
        if (*busy)
            return;
        const QString text = edit->toPlainText();
        // textChanged also comes when only the formatting changes.
        if (text == last->text)
            return;
        TextEditingValue result =
            format(formatters, *last, TextEditingValue::collapsed(text, edit->textCursor().position()));
        // The limit applies after the formatters, and a negative one means no limit. With a limit
        // of 5, "abcdefg" becomes "abcde" with the caret at 5.
        if (maxLength >= 0 && result.text.size() > maxLength)
            result = TextEditingValue::collapsed(result.text.left(maxLength), maxLength);
        if (result.text != text) {
            *busy = true;
            // Emits textChanged again, which the busy flag stops. It also resets the undo history.
            edit->setPlainText(result.text);
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(std::clamp(result.selectionExtent, 0, int(result.text.size())));
            // textCursor() returns a copy, so the moved caret has to be set back.
            edit->setTextCursor(cursor);
            *busy = false;
        }
        *last = TextEditingValue::collapsed(edit->toPlainText(), edit->textCursor().position());
    });
}

void applyTextInputType(QWidget* editor, TextInputType type) {
    switch (type) {
    case TextInputType::number:
        editor->setInputMethodHints(Qt::ImhDigitsOnly);
        break;
    case TextInputType::phone:
        editor->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
    case TextInputType::emailAddress:
        editor->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
        break;
    case TextInputType::multiline:
        editor->setInputMethodHints(Qt::ImhMultiLine);
        break;
    case TextInputType::text:
        editor->setInputMethodHints(Qt::ImhNone);
        break;
    }
}

void applyTextInputAction(QLineEdit* edit, TextInputAction action) {
    if (action == TextInputAction::next)
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [edit] {
            // Goes through the normal Tab handling, so the focus follows the tab order. Call this
            // function once per field, as connections add up.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &tab);
        });
}

void unfocusOnTapOutside(QWidget* editor) {
    new TapOutsideFilter(editor);
}
