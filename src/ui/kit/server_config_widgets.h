#pragma once

#include "base/config/enums.h"

#include <QWidget>

#include <functional>

class QComboBox;

// "Máy chủ: " with a choice of where the restaurant list and the app update come from: "Máy chủ chính"
// (Firestore) or "Máy chủ dự phòng" (the maker's static files). A choice calls the change action with it.
class ChangeServerConfigWidget : public QWidget {
    Q_OBJECT
public:
    ChangeServerConfigWidget(ConfigServerRestaurantData current,
                             std::function<void(ConfigServerRestaurantData)> onChanged, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_combo; }

private:
    QComboBox* m_combo;
};

// The notice under a failed update that tells the user to install by hand from the maker's site, named
// by the host of its address.
class AppUpdateServerMessageWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppUpdateServerMessageWidget(const QString& siteAddress, QWidget* parent = nullptr);
};
