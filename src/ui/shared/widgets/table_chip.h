#pragma once

#include <QPushButton>

// A choice chip of a table: its name, and when chosen a check mark on the given colour with white text.
class TableChip : public QPushButton {
    Q_OBJECT
public:
    TableChip(const QString& name, bool chosen, const QColor& chosenColor, const QColor& idleColor,
              QWidget* parent = nullptr);
};
