#pragma once

#include <QObject>

// Lets touch, pen and mouse scroll every scroll area by dragging its content. Text editors keep
// dragging for selecting text, and pop-up lists keep their clicks.
class DragScrolling : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
