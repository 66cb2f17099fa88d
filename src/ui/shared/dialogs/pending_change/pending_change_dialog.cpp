#include "ui/shared/dialogs/pending_change/pending_change_dialog.h"

#include "base/l10n/l10n.h"
#include "base/text/date_time_utils.h"
#include "ui/kit/app_buttons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"
#include "ui/shared/dialogs/confirm_code_dialog/confirm_code_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 150;

QString sinceText(const PendingChangeQuestion& question) {
    const QString time = DateTimeUtils::formatToString(QStringLiteral("HH:mm dd/MM"), question.since);
    return S::current().pending_change_since(question.what, time);
}

// The detail without the general "still checking" line: the line under it says so for this change.
QString ownDetail(const QString& detail) {
    const QString checking = S::current().request_still_checking();
    return detail.startsWith(checking) ? detail.mid(checking.size()).trimmed() : detail;
}

} // namespace

PendingChangeDialog::PendingChangeDialog(const PendingChangeQuestion& question, const QString& detail, QWidget* parent)
    : AppDialog(parent) {
    setObjectName(QStringLiteral("pendingChangeDialog"));
    setBackClosable(true);
    const S& s = S::current();
    auto* frame = addCard(dialog_width::wide);
    QVBoxLayout* column = frame->column();
    auto* title =
        dialogText(s.pending_change_title(), styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).css(), frame);
    title->setObjectName(QStringLiteral("pendingChangeTitle"));
    // The title keeps its one line; room the card has to spare goes below the text, not above it.
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(title);
    column->addSpacing(12);
    const QString own = ownDetail(detail);
    const QString body = own.isEmpty() ? sinceText(question) : own + QLatin1Char('\n') + sinceText(question);
    auto* text = dialogText(body, styleConfig().textRegular.css(), frame);
    text->setObjectName(QStringLiteral("pendingChangeText"));
    column->addWidget(text);
    column->addSpacing(20);

    auto* checkAgain = new ButtonSimpleWidget({.onTap = [this] { done(kCheckAgainCode); },
                                               .text = s.check_again(),
                                               .background = CustomStyle::bgButtonMain,
                                               .textColor = CustomStyle::tcButtonMain,
                                               .minimumWidth = kButtonWidth},
                                              frame);
    checkAgain->setObjectName(QStringLiteral("pendingChangeCheckAgain"));
    auto* close = new ButtonCancelWidget({.onTap = [this] { reject(); }, .text = s.close()}, frame);
    close->setObjectName(QStringLiteral("pendingChangeClose"));
    close->setMinimumButtonWidth(kButtonWidth);
    auto* arrived = new ButtonCancelWidget(
        {.onTap = [this] { done(kArrivedCode); }, .text = question.arrivedTitle, .background = CustomStyle::mainColor},
        frame);
    arrived->setObjectName(QStringLiteral("pendingChangeArrived"));
    arrived->setMinimumButtonWidth(kButtonWidth);
    auto* notArrived = new ButtonCancelWidget({.onTap = [this] { done(kNotArrivedCode); },
                                               .text = question.notArrivedTitle,
                                               .background = CustomStyle::mainColor},
                                              frame);
    notArrived->setObjectName(QStringLiteral("pendingChangeNotArrived"));
    notArrived->setMinimumButtonWidth(kButtonWidth);
    setTabOrder(checkAgain, arrived);
    setTabOrder(arrived, notArrived);
    setTabOrder(notArrived, close);
    setEnterButton(checkAgain);
    column->addLayout(spreadEvenly({checkAgain, close}, 16));
    column->addSpacing(12);
    column->addLayout(spreadEvenly({arrived, notArrived}, 16));
}

QCoro::Task<PendingChangeChoice> askPendingChange(QWidget* context, ProviderContainer& ref,
                                                  PendingChangeQuestion question, QString detail) {
    const QPointer<QWidget> guard(context);
    auto opening = openAppDialog(Navigator::of(context), new PendingChangeDialog(question, detail));
    const std::optional<QVariant> result = co_await std::move(opening);
    if (!result)
        co_return PendingChangeChoice::close;
    const int code = result->toInt();
    if (code == PendingChangeDialog::kCheckAgainCode)
        co_return PendingChangeChoice::checkAgain;
    if (!guard)
        co_return PendingChangeChoice::close;
    bool confirmed = false;
    auto confirming = showConfirmCodeDialog(guard, ref, [&confirmed] { confirmed = true; }, {.isRequired = true});
    co_await std::move(confirming);
    if (!confirmed)
        co_return PendingChangeChoice::close;
    co_return code == PendingChangeDialog::kArrivedCode ? PendingChangeChoice::arrived
                                                        : PendingChangeChoice::notArrived;
}
