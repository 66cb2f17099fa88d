#pragma once

#include <QWidget>

class QLabel;

// The home page of the root view until the bootstrap page takes its place: the app bar, the logo,
// the name and version of the app.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(QWidget* parent = nullptr);

private:
    void retranslate();

    QLabel* m_status = nullptr;
};
