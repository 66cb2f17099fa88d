#pragma once

#include <functional>

class QWidget;

// Runs `task` once, after the first frame that paints `widget` is on screen; never when the widget goes
// before it is painted.
void runAfterFirstFrame(QWidget* widget, std::function<void()> task);
