#pragma once

class QFrame;
class QWidget;

// The one-pixel grey line between sections or rows.
QFrame* dividerLine(QWidget* parent);
