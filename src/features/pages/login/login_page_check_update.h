#pragma once

#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "features/app_check/app_check.h"

#include <QWidget>

// The login screen's state; the login form keeps nothing yet.
struct LoginState {
    bool operator==(const LoginState&) const = default;
};

class LoginNotifier : public Notifier<LoginState> {
public:
    // Emits the current state again, so that a shown login screen rebuilds with the palette stored last.
    void updateStyle() { setState(state()); }
};

extern const Provider<std::shared_ptr<LoginNotifier>> loginProvider;

// The login route: each build runs the update prompt, then the configuration prompt, then shows the
// login page. For now the login page is a plain titled page.
class LoginPageCheckUpdate : public QWidget {
    Q_OBJECT
public:
    explicit LoginPageCheckUpdate(QWidget* parent = nullptr);
    LoginPageCheckUpdate(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    ScreenRef m_ref;
    Subscription m_loginSubscription;
};
