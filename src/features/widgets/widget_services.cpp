#include "features/widgets/widget_services.h"

#include "core/async/exception_text.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/user_repository.h"
#include "features/pages/menu/menu_id_notifier.h"
#include "generated/l10n.h"

#include <QLabel>
#include <QVBoxLayout>

const Provider<WaiterCodeCheck> checkCodeWaiterProvider{
    QStringLiteral("checkCodeWaiterProvider"), [](Ref& ref) -> WaiterCodeCheck {
        return [container = &ref.container()](QString code) -> QCoro::Task<std::optional<QString>> {
            try {
                const auto repository = container->read(userRepositoryProvider);
                const CheckCodeResponse reply = co_await repository->checkCode(code);
                if (reply.data.checkCode)
                    co_return std::nullopt;
                co_return S::current().verificationCodeIsIncorrect();
            } catch (const AppException& failure) {
                co_return failure.messageError;
            } catch (...) {
                co_return exceptionText(std::current_exception());
            }
        };
    }};

const Provider<bool> ignoreCheckCodeWaiterProvider{
    QStringLiteral("ignoreCheckCodeWaiterProvider"),
    [](Ref& ref) { return ref.watch(menuIdProvider, &MenuIdState::ignoreCheckCodeWaiter); },
    ProviderLifetime::autoDispose};

const Provider<std::function<void()>> logoutActionProvider{QStringLiteral("logoutActionProvider"), [](Ref&) {
                                                               return std::function<void()>([] {});
                                                           }};

const Provider<std::function<QWidget*()>> morePageProvider{
    QStringLiteral("morePageProvider"), [](Ref&) {
        return std::function<QWidget*()>([]() -> QWidget* {
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("morePageStandIn"));
            auto* column = new QVBoxLayout(page);
            auto* label = new QLabel(S::current().personal(), page);
            label->setAlignment(Qt::AlignCenter);
            column->addWidget(label);
            return page;
        });
    }};
