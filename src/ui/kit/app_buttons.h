#pragma once

#include "ui/kit/filled_button.h"

#include <QMargins>

// The standard action button: the main colour and white text unless told otherwise, label "Confirm" by default.
class ButtonSimpleWidget : public FilledButton {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onTap;
        std::optional<QString> text;
        std::optional<QColor> background;
        QColor textColor = Qt::white;
        std::optional<int> minimumWidth;
        QMargins padding{12, 12, 12, 12};
    };
    explicit ButtonSimpleWidget(Params params, QWidget* parent = nullptr);
};

// The grey cancel button with white text, label "Cancel" by default.
class ButtonCancelWidget : public FilledButton {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onTap;
        std::optional<QString> text;
        std::optional<QColor> background;
        QMargins padding{12, 12, 12, 12};
    };
    explicit ButtonCancelWidget(Params params, QWidget* parent = nullptr);
};

// A button with an icon before its label.
class ButtonWithIconWidget : public FilledButton {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onTap;
        QString text;
        std::optional<QColor> background;
        QColor foreground = Qt::white;
        std::optional<int> minimumWidth;
        AppIcon icon = AppIcon::check;
        QMargins padding{12, 12, 12, 12};
        double cornerRadius = 12;
        std::optional<TextStyle> textStyle;
        std::optional<int> iconSize;
    };
    explicit ButtonWithIconWidget(Params params, QWidget* parent = nullptr);
};

// The wide main action of a form: a share of the width it is given, centred in it. A long press does nothing.
class ButtonMainWidget : public QWidget {
    Q_OBJECT
public:
    struct Params {
        double widthFactor = 1;
        std::optional<QColor> background;
        std::optional<QColor> textColor;
        QString text;
        std::function<void()> onTap;
        std::optional<int> height;
    };
    explicit ButtonMainWidget(Params params, QWidget* parent = nullptr);

    FilledButton* button() const { return m_button; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FilledButton* m_button;
    double m_widthFactor;
};
