#pragma once

#include "base/state/subscription.h"
#include "ui/kit/app_dialog.h"
#include "ui/kit/filled_button.h"

class ProviderContainer;

// A language of the interface to choose in the restaurant information. It is selected while the app speaks
// its language. Tapping it again tells which language is in use; tapping another asks first, then switches
// the whole interface to it at once and reloads the menu in it.
class LanguageChip : public FilledButton {
    Q_OBJECT
public:
    LanguageChip(ProviderContainer& container, QString label, QString code, QWidget* parent = nullptr);

    QString code() const { return m_code; }
    bool isSelected() const;

private:
    void showSelection();
    QCoro::Task<> onTapped();

    ProviderContainer& m_container;
    QString m_label;
    QString m_code;
    Subscription m_following;
};

// The restaurant's name and address, the app's name and version, the Zalo-OA registration button and the
// language chips. A tap outside closes it.
class InfoRestaurantDialog : public AppDialog {
    Q_OBJECT
public:
    InfoRestaurantDialog(ProviderContainer& container, int width, QWidget* parent = nullptr);
};

// Opens the restaurant information half the window wide and returns at once.
void showInfoRestaurantDialog(QWidget* context, ProviderContainer& container);
