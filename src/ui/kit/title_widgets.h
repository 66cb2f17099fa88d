#pragma once

#include <QLabel>

#include <optional>

class FilledButton;

// A section title: 15 sp, weight 700 by default, with 12 pixels of padding on every side. Its text shows as
// written unless the caller asks for rich text.
class TitleLineWidget : public QLabel {
    Q_OBJECT
public:
    struct Params {
        QString text;
        std::optional<double> fontSize;
        int fontWeight = 700;
        std::optional<QColor> color;
        Qt::TextFormat format = Qt::PlainText;
    };
    explicit TitleLineWidget(Params params, QWidget* parent = nullptr);
};

// The title row of a dialog that can be closed: the title (shown as written unless the caller asks for rich
// text) and a light red "Close" button that closes the dialog the row stands in.
class TitleDialogWithCloseWidget : public QWidget {
    Q_OBJECT
public:
    explicit TitleDialogWithCloseWidget(const QString& title, QWidget* parent = nullptr,
                                        Qt::TextFormat format = Qt::PlainText);

    FilledButton* closeButton() const { return m_close; }

private:
    void closeDialog();

    FilledButton* m_close;
};
