#pragma once

#include <QStringList>

class QWidget;

namespace zanthor::test {

// The texts the widget and its visible children draw when painted: what a painted view (a delegate, a custom
// paintEvent) shows, which no label holds.
QStringList paintedTexts(QWidget* widget);

} // namespace zanthor::test
