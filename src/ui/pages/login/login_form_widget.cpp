/*
 * Builds the login card inside a scroll area and connects it to the shared notifier. Data runs in
 * a circle: an edit or a click on the eye button changes the notifier's state, and its listener
 * calls showState, which updates the error lines, the echo mode and the eye icon. Enter in the
 * password field and the login button both go through login(), which starts a detached coroutine
 * that may outlive the form. The outcome of a login is not shown here; the form displays field
 * errors only.
 */
#include "ui/pages/login/login_form_widget.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "core/storages/storage_providers.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"
#include "ui/pages/login/login_notifier.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardWidth = 440;
constexpr double kBackgroundOpacity = 0.12;
const QColor kErrorColor = QColor::fromRgba(0xFFD32F2F);
const QColor kTitleColor = QColor::fromRgba(0xFF212121);
const QColor kGreetingColor = QColor::fromRgba(0xFF757575);
const QColor kLoginIconColor = QColor::fromRgba(0xFF757575);
// The first byte is the alpha: 0x29 is 41 of 255, black at about 16 percent.
const QColor kShadowColor = QColor::fromRgba(0x29000000);

// The line starts hidden and so takes no room in the card until showError reveals it.
QLabel* errorLine(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; padding-left: 4px; }")
                             .arg(styleConfig().textRegular.withSize(12).css(), kErrorColor.name()));
    label->hide();
    return label;
}

// Visibility follows whether there is an error, not whether its text is empty; without an error
// the old text is cleared as well.
void showError(QLabel* label, const std::optional<QString>& error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

// Awaits the login, then reads the stored login data again whatever the outcome.
QCoro::Task<void> loginThenReload(std::shared_ptr<LoginNotifier> notifier, ProviderContainer* container,
                                  QPointer<QWidget> form) {
    // The coroutine holds its own share of the notifier, so the notifier outlives the call even if
    // the form and the page go away meanwhile.
    auto login = notifier->onLogin();
    co_await login;
    // The form can be destroyed during the wait, and the QPointer is then null. The container is a
    // plain pointer, used only while the form, which refers to the same container, still exists. A
    // press refused because of an empty field also gets here.
    if (form)
        container->invalidate(userInfoProvider);
}

} // namespace

LoginFormWidget::LoginFormWidget(ProviderContainer& container, std::shared_ptr<LoginNotifier> notifier, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(std::move(notifier)) {
    setObjectName(QStringLiteral("loginFormWidget"));
    const StyleConfig& style = styleConfig();
    // The labels below take their texts once, at construction; showState does not renew them.
    const S& s = S::current();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows to the height of the viewport, so the stretches above and below can centre
    // the card; when the card needs more height than there is, the area scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selectors reach the scroll area, its viewport and the content widget, but not the card
    // inside. All three must be transparent for the tint from paintEvent to show around the card.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    centre->addStretch();
    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(kCardWidth);
    // The rule is tied to the object name; without it the white background and the rounded corners
    // would pass on to the labels and buttons inside. A radiusLarge of 12, for example, gives
    // corners of 18 px.
    card->setStyleSheet(
        QStringLiteral("#loginCard { background: white; border-radius: %1px; }").arg(style.radiusLarge * 1.5));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(kShadowColor);
    card->setGraphicsEffect(shadow);
    centre->addWidget(card, 0, Qt::AlignHCenter);
    centre->addStretch();
    // The scroll area takes ownership of the content, which was created without a parent. The
    // content's layout has to exist before this call, or the content would not show.
    scroll->setWidget(content);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(36, 36, 36, 32);
    column->setSpacing(0);

    auto* title = new QLabel(QStringLiteral("Zanthor POS"), card);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                             .arg(style.textBold.withSize(ScreenUtil::sp(28)).css(), kTitleColor.name()));
    column->addWidget(title);
    column->addSpacing(6);
    auto* greeting = new QLabel(QStringLiteral("Chào mừng bạn quay trở lại"), card);
    greeting->setObjectName(QStringLiteral("loginGreeting"));
    greeting->setStyleSheet(
        QStringLiteral("QLabel { %1 color: %2; }").arg(style.textRegular.css(), kGreetingColor.name()));
    column->addWidget(greeting);
    column->addSpacing(28);

    auto* personIcon = new IconLabel(AppIcon::person, kLoginIconColor, 22);
    m_email = new TextFieldSimpleWidget({.label = s.username(),
                                         .onChanged = [this](const QString& text) { m_notifier->changeEmail(text); },
                                         .textInputAction = TextInputAction::next,
                                         .prefix = personIcon},
                                        card);
    m_email->setObjectName(QStringLiteral("loginEmail"));
    column->addWidget(m_email);
    m_errorEmail = errorLine(QStringLiteral("loginEmailError"), card);
    column->addSpacing(4);
    column->addWidget(m_errorEmail);
    column->addSpacing(16);

    auto* lockIcon = new IconLabel(AppIcon::lock, kLoginIconColor, 22);
    m_eye = new QToolButton;
    m_eye->setObjectName(QStringLiteral("loginEye"));
    m_eye->setAutoRaise(true);
    m_eye->setIconSize(QSize(22, 22));
    m_eye->setFixedSize(24, 24);
    m_eye->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    m_eye->setCursor(Qt::PointingHandCursor);
    // Only the state is flipped here; the echo mode and the icon follow through showState, so the
    // two cannot disagree.
    connect(m_eye, &QToolButton::clicked, this, [this] { m_notifier->changeHiddenPassword(); });
    // Passwords keep every character the user types.
    m_password =
        new TextFieldSimpleWidget({.label = s.password(),
                                   .onChanged = [this](const QString& text) { m_notifier->changePassword(text); },
                                   .inputFormatters = InputFormatters{},
                                   .prefix = lockIcon,
                                   .suffix = m_eye},
                                  card);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    connect(m_password->lineEdit(), &QLineEdit::returnPressed, this, [this] { login(); });
    column->addWidget(m_password);
    m_errorPassword = errorLine(QStringLiteral("loginPasswordError"), card);
    column->addSpacing(4);
    column->addWidget(m_errorPassword);
    column->addSpacing(8);

    auto* forgot = new QPushButton(s.forgotPassword(), card);
    forgot->setObjectName(QStringLiteral("loginForgotPassword"));
    forgot->setFlat(true);
    forgot->setCursor(Qt::PointingHandCursor);
    forgot->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; %1 color: %2; }")
                              .arg(style.textMedium.css(), CustomStyle::secondColor.name()));
    connect(forgot, &QPushButton::clicked, this, [this] {
        // Looked up at the click, so the notice is in the language current then, not the one at
        // construction.
        const S& texts = S::current();
        MessageDialogOptions options;
        options.title = texts.forgotPassword();
        startDetached(showMessageDialog(this, texts.forgotPasswordMessage(), options));
    });
    column->addWidget(forgot, 0, Qt::AlignRight);
    column->addSpacing(20);

    auto* button =
        new ButtonMainWidget({.text = s.login().toUpper(), .onTap = [this] { login(); }, .height = 52}, card);
    button->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(button);

    // Needed before the first change of state: it gives the eye button its icon and puts the
    // password field into the echo mode of the initial state, which is hidden.
    showState();
    // The listener captures this. The subscription is the last member declared and so is destroyed
    // first, before the notifier and the other members.
    m_subscription = m_notifier->listen([this](const LoginState&) { showState(); });
}

// Tints the whole form with the main colour at 12 percent over what lies behind it. The colour is
// read while painting, so a repaint picks up a new palette.
void LoginFormWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = CustomStyle::mainColor;
    background.setAlphaF(kBackgroundOpacity);
    painter.fillRect(rect(), background);
}

// Writes nothing back into the text fields: they are the source of the texts, and setting them
// during an edit would move the cursor.
void LoginFormWidget::showState() {
    const LoginState& state = m_notifier->state();
    showError(m_errorEmail, state.errorEmail);
    showError(m_errorPassword, state.errorPassword);
    m_password->lineEdit()->setEchoMode(state.hiddenPassword ? QLineEdit::Password : QLineEdit::Normal);
    // The icon shows what a click will do: the open eye while the password is hidden, the crossed
    // one while it is readable.
    m_eye->setIcon(appIcon(state.hiddenPassword ? AppIcon::visibility : AppIcon::visibilityOff, kLoginIconColor, 22));
}

// Returns at once and may be called again while a login runs; onLogin refuses the second one. The
// form is passed as a QPointer, so the coroutine can tell whether it still exists.
void LoginFormWidget::login() {
    startDetached(loginThenReload(m_notifier, &m_container, this));
}
