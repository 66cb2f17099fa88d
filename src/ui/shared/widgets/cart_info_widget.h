#pragma once

#include "base/state/subscription.h"
#include "models/product_selecting_model.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderContainer;
class QLabel;
class QStackedWidget;
class QVariantAnimation;

// The count and the amount of the selected order's selection: its lines (not units) and the sum of unit
// price times quantity, a price that is no number counting as 0.
struct CartSelectionSummary {
    int lines = 0;
    double total = 0;

    static CartSelectionSummary of(const std::optional<ProductSelectingModel>& selection);
};

// A text painted in a colour band that sweeps across it, a given number of times with a pause between.
class ColorSweepText : public QWidget {
    Q_OBJECT
public:
    ColorSweepText(QString text, QWidget* parent = nullptr);
    static constexpr int kRuns = 5;
    static constexpr int kSweepMs = 1200;
    static constexpr int kPauseMs = 1000;

    QString text() const { return m_text; }
    bool isSweeping() const;
    // Starts the runs again from the first.
    void restart();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QVariantAnimation* m_sweep;
    int m_runs = 0;
};

// The cart summary: a red badge with the line count over the cart icon, and the total of the selection and
// the ordered lines (a spinner while the ordered amount is worked out, a retry text when it failed); "Lets
// Order Food" sweeps above while the cart holds lines. A tap opens the cart of the selected order through
// openCart, or says that no order is selected.
class CartInfoWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { footer, floating };
    CartInfoWidget(ProviderContainer& container, Kind kind, std::function<void(QWidget* context)> openCart,
                   QWidget* parent = nullptr);

    int lineCount() const { return m_lines; }
    QString totalText() const;
    // Whether the total shows a spinner, the retry text or the amount.
    enum class TotalShown { loading, error, amount };
    TotalShown totalShown() const { return m_shown; }
    ColorSweepText* sweep() const { return m_sweep; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void openCart();

    ProviderContainer& m_container;
    Kind m_kind;
    std::function<void(QWidget* context)> m_openCart;
    QStackedWidget* m_total;
    QLabel* m_amount;
    QPushButton* m_retry;
    ColorSweepText* m_sweep;
    int m_lines = 0;
    TotalShown m_shown = TotalShown::loading;
    Subscription m_selection;
    Subscription m_amountFollow;
};
