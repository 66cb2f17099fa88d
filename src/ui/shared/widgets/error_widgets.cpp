/*
 * Shows load failures in three sizes: a full page, a single line and a compact block, each with a
 * button that runs the caller's retry callback. The full page can also carry logout and personal
 * buttons in its top corners. These lie outside the layout, so they are placed by hand at
 * construction and again at each resize. Their actions are read from the provider container at the
 * time of the click, so the container must outlive the page.
 */
#include "ui/shared/widgets/error_widgets.h"

#include "base/async/start_detached.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/app_images.h"
#include "ui/kit/navigator.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"
#include "ui/kit/translated.h"
#include "ui/session/widget_services.h"
#include "ui/shared/dialogs/confirm_action/confirm_action_dialog.h"
#include "ui/shared/dialogs/pending_change/pending_changes_notice.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPictureWidth = 220;
constexpr int kPadding = 16;

QLabel* centredText(const QString& text, QWidget* parent) {
    auto* label = showingPlainText(new QLabel(text, parent));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(styleConfig().textRegular.css()));
    return label;
}

// The bottom sheet that holds the "More" page at nine tenths of the window's height.
class MorePageSheet : public QDialog {
public:
    // Takes the page over as a child, so the page is destroyed together with the sheet.
    MorePageSheet(QWidget* page, int height) {
        setObjectName(QStringLiteral("morePageSheet"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 12, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
        setFixedHeight(height);
    }
};

} // namespace

// The equal stretches above and below keep the picture, message and retry button centred
// vertically. The corner buttons are created only on request, and their pointers stay null
// otherwise.
AppErrorWidget::AppErrorWidget(Params params, ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("appErrorWidget"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);
    column->addStretch(1);
    auto* picture = new QLabel(this);
    picture->setPixmap(appImagePixmap(AppImage::error, kPictureWidth));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_message = centredText(QString(), this);
    m_message->setObjectName(QStringLiteral("appErrorMessage"));
    column->addWidget(m_message);
    column->addSpacing(16);
    auto* retry = new ButtonWithIconWidget({.onTap = params.onRetry, .icon = AppIcon::settingsSuggest}, this);
    retry->setObjectName(QStringLiteral("appErrorRetry"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The label starts empty and gets its text in this function, which looks the words up each
    // time it runs. The optional message is copied in because `params` ends with the constructor.
    bindTexts(this, [this, retry, message = params.message] {
        m_message->setText(message ? message->text() : S::current().an_error_occurred());
        retry->setLabel(S::current().tryAgain());
    });

    if (params.showLogout) {
        // Given a parent but added to no layout, so it floats over the centred column and doesn't
        // push it down.
        auto* logout = new ButtonWithIconWidget({.onTap = [this] { confirmLogout(); }, .icon = AppIcon::logout}, this);
        logout->setObjectName(QStringLiteral("appErrorLogout"));
        bindTexts(logout, [logout] { logout->setLabel(S::current().logout()); });
        m_logout = logout;
    }
    if (params.showPersonal) {
        auto* personal = new ButtonWithIconWidget({.onTap = [this] { openMorePage(); }, .icon = AppIcon::person}, this);
        personal->setObjectName(QStringLiteral("appErrorPersonal"));
        bindTexts(personal, [personal] { personal->setLabel(S::current().personal()); });
        m_personal = personal;
    }
    // Comes last because it needs the buttons created and labelled before it can measure them.
    placeCorners();
}

QString AppErrorWidget::message() const {
    return m_message->text();
}

// The logout button hangs on the right edge, so its position changes with the width.
void AppErrorWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCorners();
}

// Each button is sized to its content first, because the x position uses its width: a page 800
// wide with a button of 120 puts logout at 800 - 16 - 120 = 664. Raising keeps the buttons above
// the column's widgets.
void AppErrorWidget::placeCorners() {
    if (m_logout) {
        m_logout->adjustSize();
        m_logout->move(width() - kPadding - m_logout->width(), kPadding);
        m_logout->raise();
    }
    if (m_personal) {
        m_personal->adjustSize();
        m_personal->move(kPadding, kPadding);
        m_personal->raise();
    }
}

// The logout action is handed to the question and not called here. The naming of pending changes
// goes with it.
void AppErrorWidget::confirmLogout() {
    const auto logout = m_container.read(logoutActionProvider);
    startDetached(askLeaving(this, S::current().logoutConfirm(),
                             {.action = logout, .destructive = true, .title = QStringLiteral("Logout")},
                             pendingChangeNamingOf(m_container)));
}

// Builds a new page at each opening. The widget must sit under a Navigator, whose window gives the
// height.
void AppErrorWidget::openMorePage() {
    Navigator* navigator = Navigator::of(this);
    const auto build = m_container.read(morePageProvider);
    // Multiplying before dividing keeps the integer result right: a window 805 high gives 7245 /
    // 10 = 724, whereas 9 / 10 on its own would be 0.
    auto* sheet = new MorePageSheet(build(), navigator->window()->height() * 9 / 10);
    startDetached(showModalBottomSheet(this, sheet));
}

// The message is settled once at construction, with the general error text when none is given. The
// button label is passed as a function instead.
ErrorLineWidget::ErrorLineWidget(std::optional<QString> message, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errorLineWidget"));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    row->addStretch(1);
    auto* text = centredText(message.value_or(S::current().an_error_occurred()), this);
    text->setObjectName(QStringLiteral("errorLineMessage"));
    row->addWidget(text);
    auto* retry = new ButtonSimpleWidget({.onTap = std::move(onRetry)}, this);
    retry->setObjectName(QStringLiteral("errorLineRetry"));
    retry->setDefaultLabel([] { return S::current().tryAgain(); });
    row->addWidget(retry);
    row->addStretch(1);
}

// The message is a fixed string, while the button label is looked up inside the bound function,
// where a given label takes precedence over the default.
AppErrorSimpleWidget::AppErrorSimpleWidget(std::function<void()> onRetry, const QString& message,
                                           std::optional<LocalText> buttonLabel, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("appErrorSimple"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    auto* text = centredText(message, this);
    text->setObjectName(QStringLiteral("appErrorSimpleMessage"));
    column->addWidget(text);
    auto* retry = new ButtonWithIconWidget({.onTap = std::move(onRetry), .icon = AppIcon::settingsSuggest}, this);
    retry->setObjectName(QStringLiteral("appErrorSimpleRetry"));
    bindTexts(retry,
              [retry, buttonLabel] { retry->setLabel(buttonLabel ? buttonLabel->text() : S::current().tryAgain()); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    // With a Maximum vertical policy the size hint is the upper limit, so the block stays compact
    // and doesn't spread over spare height in its parent.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}
