/*
 * Asks for one text and hands it back to an awaiting caller. The options are first reduced to one
 * question, whether the field has a single line, and that answer sets the field's mode and whether
 * Enter presses the action button. The text leaves the dialog through a signal, not through the
 * exit code: the opening function stores the signal's value, waits for the dialog to close, and
 * returns what was stored.
 */
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"

#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// An absent keyboard type matches none of the three, so default options give a multi-line field.
// Hidden text, a limit of 1 or one of these keyboards is enough alone: a limit of 4 with the phone
// keyboard still gives one line.
bool isOneLineInput(const ConfirmInputOptions& options) {
    // Codes, numbers, phones and addresses never hold a line break.
    const bool lineFreeKeyboard = options.keyboardType == TextInputType::number ||
                                  options.keyboardType == TextInputType::phone ||
                                  options.keyboardType == TextInputType::emailAddress;
    // An absent maxLineInput compares unequal to 1, so leaving it out does not make the field
    // one-line.
    return options.obscureText || options.maxLineInput == 1 || lineFreeKeyboard;
}

ConfirmInputDialog::ConfirmInputDialog(const QString& hint, const QString& textAction, const QString& title,
                                       const ConfirmInputOptions& options, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("confirmInputDialog"));
    setBackClosable(true);
    const StyleConfig& style = styleConfig();
    auto* frame = addCard(dialog_width::compact + 20);
    QVBoxLayout* column = frame->column();

    auto* titleLabel = dialogText(title, style.textRegular.withSize(ScreenUtil::sp(15)).css(), frame);
    titleLabel->setObjectName(QStringLiteral("confirmInputTitle"));
    column->addWidget(titleLabel);
    column->addSpacing(16);

    // Above the scrolled field, as wide as the card's column: the dialog is sized for the lines it wraps into, and
    // where the window is too low the message scrolls.
    if (options.message) {
        auto* message = dialogText(*options.message, style.textRegular.css(), frame);
        message->setObjectName(QStringLiteral("confirmInputMessage"));
        column->addWidget(scrollingDialogText(message, columnWidth(), frame), 1);
        column->addSpacing(12);
    }
    // Created without a parent; the scroll area takes ownership in setWidget() below.
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(12);
    const bool oneLine = isOneLineInput(options);
    // The line limit is passed on only to a multi-line field. With maxLineInput 4 and no keyboard
    // type the field is multi-line with a maximum of 4; with the number keyboard the 4 is dropped.
    m_input = new TextFieldSimpleWidget(
        {.label = options.labelInput,
         .hint = hint,
         .textInputAction = options.textInputAction,
         .keyboardType = options.keyboardType,
         .initialValue = options.initialValue,
         // Hidden entries are passwords and codes: every character counts.
         .inputFormatters = options.obscureText ? std::optional<InputFormatters>(InputFormatters{}) : std::nullopt,
         .multiLine = !oneLine,
         .maxLines = oneLine ? std::nullopt : options.maxLineInput,
         .obscureText = options.obscureText},
        body);
    m_input->setObjectName(QStringLiteral("ctrlInput"));
    bodyColumn->addWidget(m_input);
    auto* scroll = new QScrollArea(frame);
    scroll->setObjectName(QStringLiteral("confirmInputBody"));
    // The body follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off without cutting the field.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    // Lets the area ask for the height of its content, so a short field leaves no gap above the
    // buttons. The cap of 420 below makes a long text scroll instead of stretching the card.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setMaximumHeight(420);
    column->addWidget(scroll);
    column->addSpacing(24);

    // Closes without emitting submitted, which leaves the caller's stored text absent.
    auto* cancel = new ButtonCancelWidget({.onTap =
                                               [this] {
                                                   reject();
                                               }},
                                          frame);
    cancel->setObjectName(QStringLiteral("confirmInputCancel"));
    cancel->setMinimumButtonWidth(120);
    auto* action = new ButtonSimpleWidget({.onTap =
                                               [this] {
                                                   // The signal has to go out before accept(): closing
                                                   // lets the waiting caller continue, and it reads the
                                                   // stored text then. The other order could return no
                                                   // value for a confirmed entry.
                                                   Q_EMIT submitted(m_input->text().trimmed());
                                                   accept();
                                               },
                                           .text = textAction,
                                           .background = CustomStyle::bgButtonMain,
                                           .minimumWidth = 120},
                                          frame);
    action->setObjectName(QStringLiteral("confirmInputAction"));
    column->addLayout(spreadEvenly({cancel, action}, 8));
    setFocusField(m_input->editor());
    if (oneLine)
        setEnterButton(action);
}

QCoro::Task<std::optional<QString>> showConfirmInputDialog(QWidget* context, QString hint, QString textAction,
                                                           QString title, ConfirmInputOptions options) {
    auto* dialog = new ConfirmInputDialog(hint, textAction, title, options);
    // Shared between the slot and this coroutine, so the value stays valid whichever of the two
    // goes first. The inner optional separates no entry from an empty one: typing only spaces
    // gives an empty string, cancelling gives none.
    auto text = std::make_shared<std::optional<QString>>();
    // With the dialog as the context object the connection ends together with it.
    QObject::connect(dialog, &ConfirmInputDialog::submitted, dialog, [text](const QString& value) { *text = value; });
    auto opening = openAppDialog(Navigator::of(context), dialog);
    const std::optional<QVariant> result = co_await std::move(opening);
    // A result alone does not mean a text was entered; if submitted was never emitted, the stored
    // optional is still empty and none is returned.
    co_return result ? *text : std::nullopt;
}
