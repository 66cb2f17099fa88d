#pragma once

#include "models/reservation_model.h"

#include <QFrame>

#include <functional>

class QVariantAnimation;

// A phone icon that rocks about its centre for as long as it is shown: a booking taken by phone.
class ShakeRotateIcon : public QWidget {
    Q_OBJECT
public:
    explicit ShakeRotateIcon(const QColor& color, QWidget* parent = nullptr);
    double angle() const { return m_angle; }
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    double m_angle = 0;
    QVariantAnimation* m_animation;
};

// One reservation of a list: customer, guests, phone, time, tables, status and, folded, the other details.
// The whole card answers a tap.
class ReservationItem : public QFrame {
    Q_OBJECT
public:
    ReservationItem(const ReservationModel& reservation, bool selected, bool assigned, std::function<void()> onTap,
                    QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};
