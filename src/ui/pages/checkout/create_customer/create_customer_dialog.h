#pragma once

#include "ui/kit/app_dialog.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ProviderContainer;
class QCheckBox;
class QRadioButton;
class FilledButton;
class TextFieldSimpleWidget;

// The form that registers a new loyalty customer for the order being checked out: phone, names, gender and
// birthday (or none). Confirming sends it through the checkout; a refusal is shown and keeps the form.
class CreateCustomerDialog : public AppDialog {
    Q_OBJECT
public:
    // onCreated gets the trimmed phone once the customer exists; the dialog then closes.
    CreateCustomerDialog(ProviderContainer& container, std::optional<QString> phone,
                         std::function<void(QString)> onCreated, QWidget* parent = nullptr);

    // "yyyy-MM-dd" of a birthday typed as dd/MM/yyyy that names a real date; none otherwise.
    static std::optional<QString> birthdayValue(const QString& typed);

private:
    QCoro::Task<> confirm();
    void chooseGender(const QString& value);
    void showGender();
    void setUnknownBirthday(bool unknown);

    ProviderContainer& m_container;
    std::function<void(QString)> m_onCreated;
    std::optional<QString> m_gender;
    bool m_unknownBirthday = true;
    TextFieldSimpleWidget* m_phone;
    TextFieldSimpleWidget* m_firstName;
    TextFieldSimpleWidget* m_lastName;
    TextFieldSimpleWidget* m_birthday;
    QRadioButton* m_male;
    QRadioButton* m_female;
    QCheckBox* m_noBirthday;
    FilledButton* m_confirm;
};

// Opens the form with the phone and completes with the new customer's phone, none when it was cancelled.
QCoro::Task<std::optional<QString>> showCreateCustomerDialog(QWidget* context, ProviderContainer& container,
                                                             std::optional<QString> phone);
