#pragma once

#include "ui/kit/app_icons.h"
#include "ui/kit/style.h"

#include <QAbstractButton>
#include <QTimer>

#include <functional>
#include <optional>

// A flat filled button: a rounded (or round) patch of colour with an optional icon before its label. It is
// never shown disabled; without a tap action a press does nothing. With a long-press action, holding the
// button runs that action instead of the tap. Colours left unset are read from the palette at each drawing.
// Tab reaches it and Space presses it; it is outlined in its text colour while Tab has put the focus on it.
class FilledButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FilledButton(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap) { m_onTap = std::move(onTap); }
    void setOnLongPress(std::function<void()> onLongPress) { m_onLongPress = std::move(onLongPress); }
    // A fixed label; without one the default label follows the language.
    void setLabel(std::optional<QString> label);
    void setDefaultLabel(std::function<QString()> label);
    void setBackground(std::function<QColor()> color);
    void setForeground(std::function<QColor()> color);
    void setIconKind(std::optional<AppIcon> icon, int size);
    void setPadding(const QMargins& padding);
    void setMinimumButtonWidth(int width);
    void setTextStyle(const TextStyle& style);
    void setCornerRadius(double radius);
    void setRound(bool round);

    QColor background() const { return m_background(); }
    QColor foreground() const { return m_foreground(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // How long a press must last to count as a long press.
    static constexpr int kLongPressMs = 500;

Q_SIGNALS:
    void longPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyLabel();

    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    std::optional<QString> m_label;
    std::function<QString()> m_defaultLabel;
    std::function<QColor()> m_background;
    std::function<QColor()> m_foreground;
    std::optional<AppIcon> m_iconKind;
    int m_iconSize = 20;
    QMargins m_padding{12, 12, 12, 12};
    int m_minimumWidth = 64;
    TextStyle m_textStyle;
    double m_radius = 12;
    bool m_round = false;
    QTimer m_longPressTimer;
    bool m_longPressFired = false;
    bool m_focusOutlined = false;
};
