#pragma once

#include <QString>

class QLabel;

// Shows HTML written outside the app (a guest's chat message, a dish description) in the label through the
// allow-list of SafeRichText: formatting only, nothing loaded, no link followed, no text interaction.
void setSafeRichText(QLabel* label, const QString& html);
