#pragma once

#include <QDialog>
#include <QFrame>
#include <QMargins>
#include <QPointer>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <optional>

class Navigator;
class ProviderContainer;
class QAbstractButton;
class QVBoxLayout;

// The white card with rounded corners that holds a dialog's content.
class DialogFrame : public QFrame {
public:
    explicit DialogFrame(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// The base of the shared dialogs: a transparent window around its content, shown by the navigator over a
// shade. A tap outside is the navigator's business; whether the back action (Escape) closes the dialog
// is the dialog's own, and a close request from the window manager counts as the back action. A tap on
// the dialog outside a text field takes the keyboard focus away. Enter presses the button that has the
// keyboard focus, else the dialog's Enter button when it has one.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppDialog(QWidget* parent = nullptr);

    // Whether the back action closes the dialog without a value; blocked by default.
    void setBackClosable(bool closable) { m_backClosable = closable; }
    bool backClosable() const { return m_backClosable; }

    // The button that Enter presses; it takes the keyboard focus when the dialog opens without a focus.
    void setEnterButton(QAbstractButton* button) { m_enterButton = button; }
    // The field that has the caret each time the dialog is shown.
    void setFocusField(QWidget* field) { m_focusField = field; }

protected:
    // Fixes the dialog's width and gives it its card, inside the room for the card's shadow; the content
    // goes into the card's column(). Where the display cannot show translucent windows, the card fills
    // the window, which takes its shape, without the shadow and its room.
    DialogFrame* addCard(int width);
    // The width of the card's column, for content that must know it before the dialog is laid out.
    int columnWidth() const;
    // Whether an open dialog takes the size its content asks for (within the window's bounds) again each time
    // the content changes, keeping its centre; off by default.
    void setFitsContent(bool fits) { m_fitsContent = fits; }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitToContent();

    const bool m_translucent;
    QPointer<DialogFrame> m_card;
    bool m_shaped = false;
    bool m_fitsContent = false;
    bool m_fitPending = false;
    bool m_backClosable = false;
    QPointer<QAbstractButton> m_enterButton;
    QPointer<QWidget> m_focusField;
};

// Shows the dialog on the navigator and completes with the navigator's result once it has closed: the
// code the dialog finished with, none when it was rejected or closed otherwise.
QCoro::Task<std::optional<QVariant>> openAppDialog(Navigator* navigator, AppDialog* dialog,
                                                   bool barrierDismissible = false);

// The transparent room around a dialog's card that its shadow is drawn in.
QMargins dialogShadowMargins();

// Whether the widget can still show a dialog: it exists and its window is on screen.
bool isContextAttached(const QWidget* context);

// Widths of the shared dialogs with the room for their shadow, in logical pixels.
namespace dialog_width {
constexpr int compact = 492;
constexpr int wide = 672;
} // namespace dialog_width

// A text of the dialog body: word-wrapped, left-aligned, in the given style sheet declarations.
class QLabel;
QLabel* dialogText(const QString& text, const QString& css, QWidget* parent);
// The text in a frameless scroll area as wide as `width`: the dialog asks for the whole text, and where the window is
// lower the text scrolls while the rest of the dialog (its buttons) stays in view. Add it to the column with a
// stretch.
QWidget* scrollingDialogText(QLabel* text, int width, QWidget* parent);
// The size a dialog takes within `bounds`: its width, and the height its content asks for at that width (not the
// share of the screen that QWidget::adjustSize() stops at).
QSize dialogSizeWithin(const QWidget* dialog, const QSize& bounds);
// The centred row of an error notice: the support-ticket button, then the close button.
void addTicketAndCloseRow(QVBoxLayout* column, QWidget* ticket, QWidget* close);

// What a notice tells: each kind has its own mark before the title.
enum class NoticeKind { information, success, error };

// The head of a notice card: the kind's mark (named <namePrefix>Mark) and the title beside the device's
// network line, then the title message in bold when there is one. The labels are named <namePrefix>Title and
// <namePrefix>TitleMessage.
void addNoticeHead(ProviderContainer& container, DialogFrame* frame, NoticeKind kind, const QString& title,
                   const QString& titleCss, const std::optional<QString>& titleMessage, const QString& namePrefix);
// A row of buttons spread evenly across the dialog; null entries become empty boxes.
class QHBoxLayout;
QHBoxLayout* spreadEvenly(const QList<QWidget*>& widgets, int gap);
