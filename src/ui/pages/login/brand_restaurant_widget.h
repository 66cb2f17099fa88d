#pragma once

#include "base/config/enums.h"
#include "base/state/subscription.h"

#include <QWidget>

#include <vector>

class ProviderContainer;
class QLabel;

// The brand name and slogan of a restaurant style, in the current language.
struct BrandTexts {
    QString name;
    QString slogan;
};
BrandTexts brandTexts(RestaurantStyle style);

// The banner beside the login form: the logo in the palette's main colour, the brand and slogan of the
// stored style, and the name and address of the stored restaurant configuration (empty when none).
class BrandRestaurantWidget : public QWidget {
    Q_OBJECT
public:
    explicit BrandRestaurantWidget(ProviderContainer& container, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBrand();
    void fitSlogan();

    ProviderContainer& m_container;
    QWidget* m_logo;
    QLabel* m_name;
    QLabel* m_slogan;
    QWidget* m_bar;
    QLabel* m_restaurantName;
    QLabel* m_restaurantAddress;
    std::vector<Subscription> m_subscriptions;
};
