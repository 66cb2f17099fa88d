/*
 * Frames the configuration page: a bar with the mode switch above a body that is either the
 * restaurant list or the manual form. The mode lives in ConfigNotifier as typeConfig, and a
 * subscription to it makes showBody swap the body. Going to the manual form first passes through
 * askAccessCode, while going back to the list is immediate. Page and bodies share one notifier, so
 * its state outlives each body.
 */
#include "ui/pages/config/config_page.h"

#include "base/async/start_detached.h"
#include "base/config/deployment_settings_provider.h"
#include "base/l10n/l10n.h"
#include "base/state/provider_container.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/style.h"
#include "ui/pages/config/chose_restaurant_widget.h"
#include "ui/pages/config/config_notifier.h"
#include "ui/pages/config/manual_config_widget.h"
#include "ui/shared/dialogs/confirm_input_dialog/confirm_input_dialog.h"
#include "ui/shared/dialogs/message_dialog/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 56;

// The app bar: the palette's bar colour behind the back button, the title and the mode switch.
class ConfigAppBar : public QWidget {
public:
    explicit ConfigAppBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("configAppBar"));
        setFixedHeight(kBarHeight);
    }

protected:
    // The colour is read at each paint, so a changed palette shows with the next repaint.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), CustomStyle::bgAppbar); }
};

QToolButton* barButton(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(26, 26));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The manual form opens only for the configured access code; a wrong or cancelled code says so.
QCoro::Task<void> askAccessCode(QPointer<QWidget> page, std::shared_ptr<ConfigNotifier> notifier,
                                DeploymentSettings deployment) {
    const S& s = S::current();
    ConfirmInputOptions options;
    options.keyboardType = TextInputType::number;
    options.maxLineInput = 1;
    options.obscureText = true;
    auto asking = showConfirmInputDialog(page, s.enterAuthCode(), s.verification(), s.verificationCodes(), options);
    const std::optional<QString> code = co_await asking;
    // The page may have been closed while the dialog was open; the QPointer is then null and
    // nothing more may be done with it.
    if (!page)
        co_return;
    // A cancelled dialog gives no code, which is tested first because *code needs a value.
    if (!code || !deployment.isConfigAccessCode(*code)) {
        startDetached(showMessageDialog(page, S::current().verificationCodeIsIncorrect()));
        co_return;
    }
    // The page is not touched here: the change of typeConfig reaches it through
    // m_typeSubscription, which calls showBody.
    notifier->changeTypeConfig();
}

} // namespace

// m_modeSwitch has no initial value and showBody sets its icon, so the bar must be built before
// the first showBody.
ConfigPage::ConfigPage(ProviderContainer& container, bool isStartup, QWidget* parent)
    : QWidget(parent), m_container(container), m_notifier(container.read(configProvider)), m_isStartup(isStartup),
      m_column(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("configPage"));
    // The page's state lives as long as the page.
    m_keepNotifier = container.listen(configProvider, [](const auto&) {});
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* bar = new ConfigAppBar(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    // At startup the back button is left out and a gap of 12 pixels stands in its place before the
    // title.
    if (!isStartup) {
        auto* back = barButton(QStringLiteral("configBack"), bar);
        back->setIcon(appIcon(AppIcon::arrowBack, CustomStyle::tcAppbar, 26));
        connect(back, &QToolButton::clicked, this, [this] { pop(this); });
        row->addWidget(back);
    } else {
        row->addSpacing(12);
    }
    auto* title = new QLabel(S::current().config(), bar);
    title->setObjectName(QStringLiteral("configTitle"));
    title->setStyleSheet(QStringLiteral("QLabel { %1 color: %2; }")
                             .arg(styleConfig().textSemiBold.withSize(20).css(), CustomStyle::tcAppbar.name()));
    row->addWidget(title, 1);
    m_modeSwitch = barButton(QStringLiteral("configModeSwitch"), bar);
    connect(m_modeSwitch, &QToolButton::clicked, this, &ConfigPage::switchMode);
    row->addWidget(m_modeSwitch);
    m_column->addWidget(bar);

    showBody();
    // Tied to the mode alone, because a rebuilt body loses what its fields hold: the address typed
    // in the manual form is not part of the state.
    m_typeSubscription = m_notifier->listen(&ConfigState::typeConfig, [this](TypeConfigPage) { showBody(); });
}

void ConfigPage::showBody() {
    const bool manual = m_notifier->state().typeConfig == TypeConfigPage::manual;
    // The icon shows the mode a click leads to, not the present one: a list while the form is
    // open, a pen while the list is.
    m_modeSwitch->setIcon(appIcon(manual ? AppIcon::list : AppIcon::edit, CustomStyle::tcAppbar, 26));
    // deleteLater acts only once the event loop runs again, so the old body is hidden at once;
    // otherwise both would share the column until then.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    if (manual)
        m_body = new ManualConfigWidget(m_notifier, this);
    else
        m_body = new ChoseRestaurantWidget(m_container, m_notifier, this);
    m_column->addWidget(m_body, 1);
}

void ConfigPage::switchMode() {
    // Leaving the manual form needs no code.
    if (m_notifier->state().typeConfig == TypeConfigPage::manual) {
        m_notifier->changeTypeConfig();
        return;
    }
    // The dialog runs on after this method returns. It holds the page through a QPointer, shares
    // the notifier and has its own copy of the settings, so closing the page meanwhile does no
    // harm to it.
    startDetached(askAccessCode(this, m_notifier, m_container.read(deploymentSettingsProvider)));
}
