#pragma once

#include "base/records/date_time.h"
#include "ui/kit/app_dialog.h"
#include "ui/shared/dialogs/create_ticket/ticket_create_state.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QCalendarWidget;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The wished completion date: "Chưa chọn ngày" or the date with a clear button, and the calendar button.
class DateOfWishWidget : public QWidget {
    Q_OBJECT
public:
    DateOfWishWidget(std::function<void()> onPick, std::function<void()> onClear, QWidget* parent = nullptr);
    void setDate(const std::optional<DateTime>& date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_value;
    QToolButton* m_clear;
};

// The calendar of the days a ticket may be wished done by: from today to 1 January 2222. A day clicked
// closes it with that day; "Huỷ" closes it without one.
class DateOfWishPickerDialog : public AppDialog {
    Q_OBJECT
public:
    explicit DateOfWishPickerDialog(QDate today, QWidget* parent = nullptr);
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar;
};

// The attached pictures: the header with the paper-clip button while fewer than 3 are attached, and the
// strip of pictures, each with its remove button. Each picture is decoded once, off the UI thread, at the size
// the strip shows it; its tile stays empty until then.
class AttachedFileWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 3;

    AttachedFileWidget(std::function<void()> onAdd, std::function<void(const TicketAttachment&)> onRemove,
                       std::function<void(const QImage&)> onView, QWidget* parent = nullptr);
    void setFiles(const QList<TicketAttachment>& files);

private:
    void showFiles();
    QWidget* tile(const TicketAttachment& file, QWidget* parent);
    QCoro::Task<> decode(QString path);

    std::function<void(const TicketAttachment&)> m_onRemove;
    std::function<void(const QImage&)> m_onView;
    QToolButton* m_add;
    QHBoxLayout* m_strip;
    QWidget* m_stripContent;
    QList<TicketAttachment> m_files;
    // The decoded pictures by path; a null one is a file that holds no picture.
    QHash<QString, QImage> m_pictures;
    QSet<QString> m_decoding;
};
