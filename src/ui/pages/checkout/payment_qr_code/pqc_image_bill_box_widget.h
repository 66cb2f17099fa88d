#pragma once

#include "models/image_order_local.h"

#include <QImage>
#include <QWidget>

#include <functional>

class TextFieldSimpleWidget;

// One bill photo on a light grey tile: the picture, its note field and the delete button. A tap on the tile
// outside the field and the buttons asks to view the picture.
class BoxImageBillWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        // The field lost the focus; its text trimmed.
        std::function<void(const QString&)> onNoteEdited;
        std::function<void()> onRemove;
        std::function<void(const QImage&)> onView;
        // The QR button in front of the note.
        std::function<void()> onScan;
    };
    BoxImageBillWidget(ImageNoteLocal photo, Actions actions, QWidget* parent = nullptr);

    const ImageNoteLocal& photo() const { return m_photo; }
    // The same photo with its note as stored now; the field shows it unless it is being edited.
    void setPhoto(const ImageNoteLocal& photo);
    // Puts the stored note back into the field.
    void resetNote();
    TextFieldSimpleWidget* noteField() const { return m_note; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ImageNoteLocal m_photo;
    Actions m_actions;
    QImage m_image;
    TextFieldSimpleWidget* m_note;
};
