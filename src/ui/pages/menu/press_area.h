#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

// An area that tells a tap from a long press (held half a second); its children show what it is.
class PressArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    PressArea(std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_timer;
    bool m_held = false;
};
