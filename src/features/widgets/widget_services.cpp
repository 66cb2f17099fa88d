/*
 * Defines providers whose values are mostly functions, so widgets can call a service without
 * knowing the code behind it. The functions that need other providers or build a page keep a
 * pointer to the provider container, which must outlive them.
 */
#include "features/widgets/widget_services.h"

#include "core/async/exception_text.h"
#include "core/network/app_exception.h"
#include "core/network/repositories/user_repository.h"
#include "features/pages/more/more_page.h"
#include "generated/l10n.h"

const Provider<WaiterCodeCheck> checkCodeWaiterProvider{
    QStringLiteral("checkCodeWaiterProvider"), [](Ref& ref) -> WaiterCodeCheck {
        // The task gives nothing for a right code and otherwise the text to show. A failed request
        // also ends as text, so the caller has one kind of answer to handle.
        return [container = &ref.container()](QString code) -> QCoro::Task<std::optional<QString>> {
            try {
                const auto repository = container->read(userRepositoryProvider);
                const CheckCodeResponse reply = co_await repository->checkCode(code);
                if (reply.data.checkCode)
                    co_return std::nullopt;
                co_return S::current().verificationCodeIsIncorrect();
            } catch (const AppException& failure) {
                // The app's own exceptions bring their message along; anything else is turned into
                // text in the next handler.
                co_return failure.messageError;
            } catch (...) {
                co_return exceptionText(std::current_exception());
            }
        };
    }};

const Provider<bool> ignoreCheckCodeWaiterProvider{QStringLiteral("ignoreCheckCodeWaiterProvider"), [](Ref&) {
                                                       return false;
                                                   }};

// The value is an empty but callable function, so callers need no check before calling it.
const Provider<std::function<void()>> logoutActionProvider{QStringLiteral("logoutActionProvider"), [](Ref&) {
                                                               return std::function<void()>([] {});
                                                           }};

const Provider<std::function<QWidget*()>> morePageProvider{
    QStringLiteral("morePageProvider"), [](Ref& ref) {
        // Each call creates a new page and passes no parent, so the caller takes over its
        // ownership.
        return std::function<QWidget*()>(
            [container = &ref.container()]() -> QWidget* { return new MorePage(*container); });
    }};
