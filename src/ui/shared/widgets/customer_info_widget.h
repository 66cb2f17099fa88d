#pragma once

#include "models/customer_model.h"
#include "models/customer_policy_model.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;

// The loyalty customer of the order: avatar, name, birthday, phone, rank and accumulated money, then the
// customer's policies to choose one from, each with its rules. With editing on, the card has a remove
// button and a tap on a policy chooses it (again: clears the choice).
class CustomerInfoWidget : public QWidget {
    Q_OBJECT
public:
    CustomerInfoWidget(const CustomerModel& customer, QList<CustomerPolicyModel> policies,
                       QList<CustomerPolicyModel> selected, std::function<void()> onRemove,
                       std::function<void(std::optional<CustomerPolicyModel>)> onToggle, bool editing,
                       QWidget* parent = nullptr);

    // The birthday line: "No B.O.D" without one, else the date as dd-MM-yyyy (the text as it came when it
    // is no date).
    static QString birthdayText(const CustomerModel& customer);
    // "Rank: <level or Not available yet> " and the date of the rank in brackets when there is one.
    static QString rankText(const CustomerModel& customer);
    // The picture for the gender: "male", "female" (any case), else unknown.
    enum class Avatar { man, woman, unknown };
    static Avatar avatarOf(const CustomerModel& customer);
    // The portrait drawn for the kind, `side` pixels square.
    static QPixmap avatarPicture(Avatar avatar, int side);
};
