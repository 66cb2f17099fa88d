#pragma once

#include "ui/kit/app_icons.h"

#include <QAbstractButton>
#include <QIcon>
#include <QStaticText>

// A chip of the tag row: a grey pill with its text (and icon), in the menu line colour with white text while
// selected. It paints and measures itself, so that a row of them costs little to build and no button style of
// the app reshapes it.
class TagChip : public QAbstractButton {
    Q_OBJECT
public:
    TagChip(const QString& text, const QString& name, QWidget* parent = nullptr);

    void setSelected(bool selected);
    // The icon drawn before the text, in the colour of the text: `idle` while not selected.
    void setIcons(AppIcon idle, AppIcon selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The icon, its gap and the text, as wide as they are drawn.
    int contentWidth() const;

    // Laid out once: a chip is measured and painted with the same text many times.
    QStaticText m_label;
    QIcon m_idleIcon;
    QIcon m_selectedIcon;
    bool m_selected = false;
};
