#pragma once

#include "ui/kit/app_dialog.h"

#include <QPointer>

#include <optional>

class QLabel;

// The progress view: the app's mark in a disc of the main colour inside a turning ring, over its text.
// It is transparent: over the shade behind the dialog, ring and text are white; where the display cannot show
// translucent windows, they take the second colour and the text colour on the light background they lie on.
class ProcessingWidget : public QWidget {
    Q_OBJECT
public:
    explicit ProcessingWidget(const QString& text, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);

private:
    QLabel* m_text;
};

// The progress dialog; neither a tap outside nor the back action closes it. Without translucency the view sits
// on a card.
class ProcessingDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ProcessingDialog(const QString& text, QWidget* parent = nullptr);
};

// Closes the one progress dialog it was given, whatever is shown over it and whether or not it is on screen
// yet; once closed, closing again does nothing. Destroying the handle closes the dialog too, so a dialog never
// outlives the work it stands for.
class [[nodiscard]] ProcessingDialogHandle {
public:
    ProcessingDialogHandle() = default;
    explicit ProcessingDialogHandle(QDialog* dialog) : m_dialog(dialog) {}
    ProcessingDialogHandle(ProcessingDialogHandle&& other) noexcept;
    ProcessingDialogHandle& operator=(ProcessingDialogHandle&& other) noexcept;
    ProcessingDialogHandle(const ProcessingDialogHandle&) = delete;
    ProcessingDialogHandle& operator=(const ProcessingDialogHandle&) = delete;
    ~ProcessingDialogHandle();

    void close();
    bool isOpen() const;
    // Changes the text of the open dialog where it stands, under whatever is shown over it.
    void setText(const QString& text);
    QDialog* dialog() const { return m_dialog; }

private:
    QPointer<QDialog> m_dialog;
};

// Opens the progress dialog with the text ("Processing" when absent) on the nearest navigator and returns at
// once. The caller closes it with the handle when its work has finished, before it shows a result.
ProcessingDialogHandle showProcessingDialog(QWidget* context, std::optional<QString> text = std::nullopt);
