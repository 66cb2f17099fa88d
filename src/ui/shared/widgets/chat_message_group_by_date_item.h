#pragma once

#include "models/chat_message_model.h"

#include <QDate>
#include <QList>
#include <QWidget>

// The chat messages of one local day, oldest first, under a grey chip with the day ("dd/MM/yyyy") when
// showDate is set. A message whose device id is ownDeviceId is this device's own: "Bạn", on the right.
class ChatMessageGroupByDateItem : public QWidget {
    Q_OBJECT
public:
    ChatMessageGroupByDateItem(QDate date, QList<ChatMessageModel> messages, bool showDate, const QString& ownDeviceId,
                               QWidget* parent = nullptr);

    QDate date() const { return m_date; }

private:
    QDate m_date;
};
