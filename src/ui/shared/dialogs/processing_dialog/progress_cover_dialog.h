#pragma once

#include "ui/shared/dialogs/processing_dialog/processing_dialog.h"

#include <QString>

#include <optional>

class QWidget;

// The one progress dialog of a screen whose operations hold covers: it follows the text of the latest cover,
// opening with the first, changing its text where it stands (a question asked over it stays on top) and closing
// when no cover is left.
class ProgressCoverDialog {
public:
    // None closes it.
    void show(QWidget* context, const std::optional<QString>& text);
    bool isOpen() const { return m_dialog.isOpen(); }

private:
    ProcessingDialogHandle m_dialog;
    QString m_text;
};
