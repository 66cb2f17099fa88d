#pragma once

#include <QAbstractButton>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

// The round chat button that floats over the home page. It can be dragged anywhere over its parent and,
// when released, settles at the nearer side edge at the height where it was dropped. A press that does not
// move runs the tap action.
class ChatBubble : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 80;

    explicit ChatBubble(std::function<void()> onTap, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {kSize, kSize}; }
    // Keeps the bubble inside the parent after the parent's size changed.
    void keepInside();
    // Whether the user has dragged the bubble to a place of their choice.
    bool placedByUser() const { return m_placedByUser; }

Q_SIGNALS:
    // The user dropped the bubble where it now stays.
    void placed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint clampedToParent(QPoint topLeft) const;

    std::function<void()> m_onTap;
    QPoint m_pressOffset;
    QPoint m_pressGlobal;
    bool m_dragging = false;
    bool m_placedByUser = false;
};

// The size of the chat pop-up.
constexpr QSize kChatPopupSize{600, 600};

// Where the chat pop-up opens for a bubble at `bubble` on a screen of `screen`: beside the bubble, on the side
// of the screen's larger half, 5 apart; from the bubble's middle down, or above the bubble when it would run
// past the bottom, and 10 from the top when that would run past the top.
QPoint chatPopupPosition(const QRect& bubble, const QSize& screen);
