#pragma once

#include "ui/kit/app_icons.h"

#include <QToolButton>

class QPainter;

// The square icon button of the menu's tool rows; a long press runs `onLongPress` when given.
class MenuToolButton : public QToolButton {
    Q_OBJECT
public:
    MenuToolButton(AppIcon icon, const QString& tooltip, const QString& objectName, QWidget* parent = nullptr);

    void setAppIcon(AppIcon icon, const QColor& color);
    // The number on the badge at the top-right corner; empty hides it.
    void setBadge(const QString& text);
    QString badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_badge;
    QColor m_background;
};

// Paints `button` as a fill of rounded corners with its icon in the middle, as a style sheet of a background and a
// border radius draws it, without the cost of a style sheet.
void paintFilledToolButton(const QToolButton& button, QPainter& painter, const QColor& background, double radius);
