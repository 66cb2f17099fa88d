#pragma once

#include <QString>

class QLabel;
class QWidget;

// Text from outside the app (names of dishes, tables, waiters and restaurants, replies of the back end) is shown
// as typed: Qt takes a string that looks like markup for rich text, which could draw a picture of the device.

// A word-wrapped label that shows its text as typed (never as rich text), under the given object name.
QLabel* plainWrappedLabel(const QString& text, const QString& name, QWidget* parent);
// Makes the label show its text as typed; returns it.
QLabel* showingPlainText(QLabel* label);
// Gives the widget a tooltip that shows the text as typed.
void setPlainToolTip(QWidget* widget, const QString& text);
