#pragma once

#include "features/app_check/app_check.h"

#include <QWidget>

// The home page. For now a plain titled page that runs the start-up prompts at each build.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(QWidget* parent = nullptr);
    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);
    // Lets the next home page offer the order-type dialog again.
    ~HomePage() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();

    ScreenRef m_ref;
};
