#pragma once

#include "models/chat_message_model.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

// The chat view of one order, shared by the home page's chat pop-up and the online-orders page. It shows one
// of three states, each replacing the one before: a spinner while loading; on failure the failure with "Try
// again"; the messages otherwise: "No messages" when there are none, else one group per local day of the
// messages, the newest day lowest, the date chips only when there are two days or more. Pulling at either
// end of the list, the empty view or "Try again" runs the reload action.
class ChatContent : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onReload;
        // Empty space below the list.
        int bottomSpacing = 0;
    };
    explicit ChatContent(Params params, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& errorText);
    // Messages of this device (by the stored device id) are shown as the user's own.
    void showMessages(const QList<ChatMessageModel>& messages);

    struct Day {
        QDate date;
        QList<ChatMessageModel> messages;
    };
    // The messages grouped by the local calendar day of their creation time, newest day first; within a
    // day in the order given.
    static QList<Day> groupByLocalDay(const QList<ChatMessageModel>& messages);

private:
    void replaceBody(QWidget* body);
    QWidget* buildError(const QString& errorText);
    QWidget* buildList(const QList<ChatMessageModel>& messages);

    Params m_params;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
};
