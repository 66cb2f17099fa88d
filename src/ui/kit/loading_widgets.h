#pragma once

#include "base/l10n/local_text.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

// A turning ring of the given diameter and stroke; it turns only while it is on screen.
class CircularSpinner : public QWidget {
    Q_OBJECT
public:
    CircularSpinner(int diameter, double stroke, QWidget* parent = nullptr);
    // The ring's colour; the palette's main colour when unset.
    void setColor(std::optional<QColor> color);
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_stroke;
    std::optional<QColor> m_color;
    QVariantAnimation* m_animation;
};

// The small activity indicator of twelve fading ticks, of the given radius.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_radius;
    QVariantAnimation* m_animation;
};

// A centred spinner over a text, "Loading data" by default.
class AppLoadingSimpleWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppLoadingSimpleWidget(std::optional<LocalText> text = std::nullopt, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* m_text;
};

// A small activity indicator beside a text, centred on one line.
class AppLoadingLineWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppLoadingLineWidget(const QString& text, QWidget* parent = nullptr);
};

// A spinner over a text in the surrounding text style, as tall as its content.
class AppSimpleLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppSimpleLoadingWidget(const QString& text, QWidget* parent = nullptr);
};
