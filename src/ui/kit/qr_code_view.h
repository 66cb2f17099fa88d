#pragma once

#include <QWidget>

#include <vector>

// A QR code of a text (its UTF-8 bytes, error correction level L): black modules on white with a quiet
// zone of 10 pixels, the three square finder patterns in the palette's main colour. A main colour too light
// for readers to find the patterns (the default orange) is darkened, keeping its hue. The code fills
// the largest square that fits the widget, centred; 256 by 256 unless told otherwise.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSide = 256;

    explicit QrCodeView(const QString& data, QWidget* parent = nullptr);

    void setData(const QString& data);
    QString data() const { return m_data; }
    // False when the text does not fit in a QR code; nothing is drawn then.
    bool hasCode() const { return m_modules > 0; }
    QSize sizeHint() const override { return {kDefaultSide, kDefaultSide}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isDark(int x, int y) const { return m_dark[size_t(y) * size_t(m_modules) + size_t(x)]; }
    bool inFinderPattern(int x, int y) const;

    QString m_data;
    int m_modules = 0;
    std::vector<bool> m_dark;
};
