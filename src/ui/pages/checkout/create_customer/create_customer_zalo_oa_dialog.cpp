/*
 * Shows the value of getLinkZaloOAProvider as a QR code in a compact dialog. The constructor
 * builds the lasting parts (title, content area, close button), then invalidates the provider,
 * subscribes to it and draws once; each later notification redraws the content area alone.
 * showLink reads the provider again on every call and picks loading, error or code from it, so no
 * copy of the link is kept here. The coroutine at the end opens the dialog and completes with it.
 */
#include "ui/pages/checkout/create_customer/create_customer_zalo_oa_dialog.h"

#include "base/l10n/l10n.h"
#include "base/state/future_provider.h"
#include "core/network/repositories/customer_repository.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/loading_widgets.h"
#include "ui/kit/navigator.h"
#include "ui/kit/qr_code_view.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/shared/widgets/error_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

CreateCustomerZaloOADialog::CreateCustomerZaloOADialog(ProviderContainer& container, QWidget* parent)
    : AppDialog(parent), m_container(container) {
    setObjectName(QStringLiteral("createCustomerZaloOADialog"));
    const S& s = S::current();
    DialogFrame* frame = addCard(dialog_width::compact);
    QVBoxLayout* column = frame->column();
    column->setSpacing(12);
    auto* title = new QLabel(s.register_customers_via_zalo_oa(), frame);
    title->setObjectName(QStringLiteral("zaloOATitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(17)).css());
    column->addWidget(title);
    auto* content = new QWidget(frame);
    content->setMinimumHeight(300);
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);
    auto* close =
        new ButtonSimpleWidget({.onTap = [this] { accept(); }, .text = s.close(), .minimumWidth = 140}, frame);
    close->setObjectName(QStringLiteral("zaloOAClose"));
    column->addWidget(close, 0, Qt::AlignHCenter);
    // Each opening fetches the link anew, also while the last dialog's value is still held.
    m_container.invalidate(getLinkZaloOAProvider);
    // The subscription is a member because its callback uses this and must not outlive the dialog.
    // The direct call below draws the present state without waiting for a notification.
    m_link = m_container.listen(getLinkZaloOAProvider, [this](const auto&) { showLink(); });
    showLink();
}

void CreateCustomerZaloOADialog::showLink() {
    const AsyncValue<QString> link = m_container.read(getLinkZaloOAProvider);
    // Each branch below only appends to the layout, so without this the loading line would stay
    // above the code.
    clearLayout(m_content);
    QWidget* holder = m_content->parentWidget();
    const S& s = S::current();
    // Tested before the error, so a state that is loading and still carries an earlier error shows
    // as loading.
    if (link.isLoading()) {
        auto* loading = new AppLoadingSimpleWidget(s.generating_code() + QStringLiteral("..."), holder);
        loading->setObjectName(QStringLiteral("zaloOALoading"));
        m_content->addWidget(loading);
        return;
    }
    if (link.hasError()) {
        // The retry only invalidates the provider; the redraw comes back through the subscription.
        auto* error = new AppErrorSimpleWidget([this] { m_container.invalidate(getLinkZaloOAProvider); },
                                               s.load_code_error() + QStringLiteral(" :'( \n") + link.errorText(),
                                               std::nullopt, holder);
        error->setObjectName(QStringLiteral("zaloOAError"));
        m_content->addWidget(error);
        return;
    }
    // Reached only when the state is neither loading nor failed, so there is a link to read.
    auto* code = new QrCodeView(link.value(), holder);
    code->setObjectName(QStringLiteral("zaloOACode"));
    code->setFixedSize(QrCodeView::kDefaultSide, QrCodeView::kDefaultSide);
    m_content->addWidget(code, 0, Qt::AlignHCenter);
    m_content->addSpacing(8);
    auto* hint = new QLabel(s.use_camera_zalo_to_scan_the_code(), holder);
    hint->setObjectName(QStringLiteral("zaloOAHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    m_content->addWidget(hint);
}

QCoro::Task<> showCreateCustomerZaloOADialog(QWidget* context, ProviderContainer& container) {
    // Navigator::of needs a context that is still attached; otherwise nothing is opened.
    if (!isContextAttached(context))
        co_return;
    auto opening = openAppDialog(Navigator::of(context), new CreateCustomerZaloOADialog(container));
    co_await std::move(opening);
}
