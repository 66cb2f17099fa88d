#pragma once

#include "ui/kit/app_dialog.h"
#include "ui/kit/input_formatting.h"

#include <QCoro/QCoroTask>

#include <optional>

class TextFieldSimpleWidget;

struct ConfirmInputOptions {
    // A one-line text keyboard for one line, a multi-line one otherwise, when absent.
    std::optional<TextInputType> keyboardType;
    std::optional<QString> labelInput;
    // The lines the field shows; without it the field grows with its text.
    std::optional<int> maxLineInput;
    // A line above the field.
    std::optional<QString> message;
    // Every character shown as a dot (codes); such a field has one line, as has one with a number, phone or
    // e-mail keyboard.
    bool obscureText = false;
    std::optional<TextInputAction> textInputAction;
    // The text the field starts with.
    std::optional<QString> initialValue;
};

// The dialog that asks for one short text, with the caret in its field. Cancel and the back action close it
// without a value; the action button closes it with the text trimmed. Return in a one-line field presses the
// action button; in a multi-line one it starts a new line.
class ConfirmInputDialog : public AppDialog {
    Q_OBJECT
public:
    ConfirmInputDialog(const QString& hint, const QString& textAction, const QString& title,
                       const ConfirmInputOptions& options, QWidget* parent = nullptr);

    TextFieldSimpleWidget* ctrlInput() const { return m_input; }

Q_SIGNALS:
    void submitted(const QString& text);

private:
    TextFieldSimpleWidget* m_input;
};

// Whether the field of the options holds one line.
bool isOneLineInput(const ConfirmInputOptions& options);

// Completes with the trimmed text after the action button (possibly empty), none after cancel or back.
QCoro::Task<std::optional<QString>> showConfirmInputDialog(QWidget* context, QString hint, QString textAction,
                                                           QString title, ConfirmInputOptions options = {});
