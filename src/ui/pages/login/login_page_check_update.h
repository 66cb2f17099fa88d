#pragma once

#include "ui/pages/app_check/app_check.h"
#include "ui/pages/login/login_notifier.h"

#include <QWidget>

class LoginPage;

// The login route: each build runs the update prompt, then the configuration prompt, and shows the login
// page.
class LoginPageCheckUpdate : public QWidget {
    Q_OBJECT
public:
    explicit LoginPageCheckUpdate(ProviderContainer& container, QWidget* parent = nullptr);

    LoginPage* loginPage() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    ScreenRef m_ref;
    LoginPage* m_page;
};
