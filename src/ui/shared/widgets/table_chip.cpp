#include "ui/shared/widgets/table_chip.h"

#include "ui/kit/app_icons.h"

TableChip::TableChip(const QString& name, bool chosen, const QColor& chosenColor, const QColor& idleColor,
                     QWidget* parent)
    : QPushButton(name, parent) {
    setObjectName(QStringLiteral("tableChip"));
    setCheckable(true);
    setChecked(chosen);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // An idle chip keeps the room of the check mark, so ticking or unticking one moves no chip of its row.
    setIcon(appIcon(AppIcon::check, chosen ? QColor(Qt::white) : QColor(Qt::transparent), 16));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #BDBDBD; "
                                 "border-radius: 8px; padding: 6px 12px; }")
                      .arg((chosen ? chosenColor : idleColor).name(),
                           chosen ? QStringLiteral("white") : QStringLiteral("black")));
}
