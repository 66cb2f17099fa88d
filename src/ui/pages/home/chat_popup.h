#pragma once

#include "base/state/subscription.h"

#include <QWidget>

#include <memory>

class ChatContent;
class OnlineRequests;
class QLabel;

// The chat of the selected order over the whole window: a clear layer that closes the pop-up when tapped,
// and at `place` a white panel of 600 x 600 with the title and a close button over the chat view. The view
// follows the chat fields of the online requests; it only reads.
class ChatPopup : public QWidget {
    Q_OBJECT
public:
    ChatPopup(std::shared_ptr<OnlineRequests> requests, QPoint place, QWidget* window);

    QWidget* panel() const { return m_panel; }

Q_SIGNALS:
    void closeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChat();

    std::shared_ptr<OnlineRequests> m_requests;
    QWidget* m_panel;
    ChatContent* m_content;
    Subscription m_following;
};
