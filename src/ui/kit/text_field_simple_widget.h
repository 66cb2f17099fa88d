#pragma once

#include "ui/kit/input_formatting.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The labelled form field of every form. It holds its own text (text(), setText()). Input passes through
// the filters (by default DataSafeInputFormatter); the validator, when given, runs on every change once the
// user has typed, and its text shows under the field. A press outside the field takes the focus from it.
class TextFieldSimpleWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<QString> label;
        bool required = false;
        std::optional<QString> hint;
        std::function<void(const QString&)> onChanged;
        std::optional<TextInputAction> textInputAction;
        std::optional<TextInputType> keyboardType;
        std::optional<bool> enabled;
        std::optional<QString> initialValue;
        std::optional<InputFormatters> inputFormatters;
        std::function<std::optional<QString>(const QString&)> validator;
        bool multiLine = false;
        std::optional<int> maxLength;
        std::optional<int> minLines;
        // Lines shown by a multi-line field; without it the field grows with its text.
        std::optional<int> maxLines;
        QWidget* prefix = nullptr;
        QWidget* suffix = nullptr;
        std::optional<QColor> fillColor;
        bool obscureText = false;
    };
    explicit TextFieldSimpleWidget(Params params, QWidget* parent = nullptr);
    // Focus moves while the base class tears the widget down; the field stops following it first.
    ~TextFieldSimpleWidget() override;

    QString text() const;
    void setText(const QString& text);
    // The line editor of a one-line field, the text editor of a multi-line one.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_multi; }
    // Runs the validator as if the user had typed (as a form's submit button does); true when it passes.
    bool validate();
    // The validator's current text; empty when there is none.
    QString errorText() const;
    // Lines the editor is high; 1 for a one-line field.
    int visibleLines() const;

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEdited();
    void fitHeight();

    Params m_params;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_counter = nullptr;
    bool m_interacted = false;
    int m_lines = 1;
};
