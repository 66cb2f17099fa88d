#pragma once

class QColor;
class QLabel;
class QWidget;
struct TextStyle;

// A label that shows its text as typed, in the colour and text style given, over what is behind it. It takes
// them without a style sheet, so it is not polished or painted through one of its own.
QLabel* coloredLabel(const QColor& color, const TextStyle& style, QWidget* parent);
