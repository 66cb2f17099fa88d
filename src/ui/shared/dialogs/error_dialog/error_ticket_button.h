#pragma once

#include "ui/kit/app_buttons.h"

#include <QCoro/QCoroTask>

// "Gửi ticket báo lỗi": takes a screenshot and opens the support-ticket form with the title, the content
// and the screenshot attached (none when it could not be taken). The dialog it stands in stays open. Presses
// while a ticket is being filed (its screenshot taken, its form open) are ignored. The screenshot file is
// deleted when the form closes, whether the ticket was sent or not.
class ErrorTicketButton : public ButtonWithIconWidget {
    Q_OBJECT
public:
    ErrorTicketButton(std::optional<QString> title, QString content, QWidget* parent = nullptr);

private:
    QCoro::Task<> fileTicket();

    std::optional<QString> m_title;
    QString m_content;
    bool m_filing = false;
};
