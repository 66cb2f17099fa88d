#pragma once

#include "base/async/clock.h"
#include "base/records/date_time.h"
#include "models/o2o_order_model.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class IconLabel;
class QLabel;

// The square tick box of a dish or a request: red and ticked, or white with a grey border.
class CustomCheckbox : public QAbstractButton {
    Q_OBJECT
public:
    CustomCheckbox(std::function<void()> onTap, bool checked, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 24}; }
    // The state it was given; a tap only runs the action.
    bool checked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked;
};

// A row that runs its action when tapped anywhere outside its own buttons.
class TapArea : public QWidget {
    Q_OBJECT
public:
    explicit TapArea(std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

// Takes the widget out of its window at once and deletes it once control returns to the event loop: it may
// be running the tap that led here.
void discardWidget(QWidget* widget);

// A small rounded action button: the text in its colour on its background.
class CustomButtonAction : public QAbstractButton {
    Q_OBJECT
public:
    CustomButtonAction(const QString& text, std::function<void()> onTap, QColor background, QColor textColor,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    QColor m_textColor;
};

// The width every request chip takes at least: room for an icon and "60 phút trước".
int requestChipMinimumWidth();

// The chip of a processed request: accepted (green) or cancelled (grey).
class StatusRequestWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatusRequestWidget(bool accepted, QWidget* parent = nullptr);
};

// The chip of a request's status: accepted or cancelled; nothing for a waiting request.
QWidget* statusRequestOrderWidget(RequestProcessingStatus status, QWidget* parent);

// The live age of a request: green while it waits under 15 minutes, red (late) from then on, grey once it
// is processed. It counts every second while it is shown.
class RequestTimeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kLateSeconds = 900;

    RequestTimeWidget(DateTime time, RequestProcessingStatus status, std::shared_ptr<Clock> clock,
                      QWidget* parent = nullptr);

    bool isLate() const { return m_late; }
    QString ageText() const;

private:
    void tick();

    DateTime m_time;
    RequestProcessingStatus m_status;
    std::shared_ptr<Clock> m_clock;
    bool m_late = false;
    QTimer m_timer;
    IconLabel* m_icon;
    QLabel* m_text;
};

// The notes of a processed request beside a message icon; nothing when they are blank.
class ReasonCancelItemWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReasonCancelItemWidget(const QString& notes, QWidget* parent = nullptr);
};
