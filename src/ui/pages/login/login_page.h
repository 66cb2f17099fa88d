#pragma once

#include "base/state/subscription.h"
#include "ui/pages/login/login_notifier.h"
#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QWidget>

#include <memory>

class FilledButton;
class ProviderContainer;

// The login screen: the top bar, the brand banner beside the form, and the help button. It follows the
// login event: a progress dialog while a login runs, the failure's text after one, the home page after
// success.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listenEvent(LoginEvent event);
    void placeHelp();

    ProviderContainer& m_container;
    std::shared_ptr<LoginNotifier> m_notifier;
    FilledButton* m_help;
    ProcessingDialogHandle m_processing;
    Subscription m_keepNotifier;
    Subscription m_eventSubscription;
};
