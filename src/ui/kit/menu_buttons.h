#pragma once

#include "ui/kit/filled_button.h"

// The 46 x 46 square icon button of tool rows, white icon.
class ButtonSquareMenuWidget : public FilledButton {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        AppIcon icon = AppIcon::check;
        std::optional<QColor> background;
    };
    explicit ButtonSquareMenuWidget(Params params, QWidget* parent = nullptr);
};

// The round icon button (quantity steps, close buttons of viewers): a filled circle with a 1-pixel margin
// and a white 26-pixel icon.
class ButtonCirMenuWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        std::optional<QColor> background;
        double radius = 22.5;
        AppIcon icon = AppIcon::close;
    };
    explicit ButtonCirMenuWidget(Params params, QWidget* parent = nullptr);

    FilledButton* button() const { return m_button; }

private:
    FilledButton* m_button;
};
