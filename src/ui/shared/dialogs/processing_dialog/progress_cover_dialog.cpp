/*
 * Turns a changing optional text into at most one progress dialog, which it opens, retexts or
 * closes through its handle.
 */
#include "ui/shared/dialogs/processing_dialog/progress_cover_dialog.h"

void ProgressCoverDialog::show(QWidget* context, const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        m_dialog.close();
        return;
    }
    if (m_dialog.isOpen() && m_text == *text)
        return;
    m_text = *text;
    if (m_dialog.isOpen())
        m_dialog.setText(*text);
    else
        m_dialog = showProcessingDialog(context, *text);
}
