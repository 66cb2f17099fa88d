#pragma once

#include <QWidget>

#include <functional>

class FilledButton;
class QLabel;

// A whole number between a minimum and a maximum, stepped by 1 with a minus and a plus button sized for a
// finger. The buttons can be left out; a disabled stepper shows its value greyed and reacts to nothing.
// Each step calls the change action with the new value.
class CountStepper : public QWidget {
    Q_OBJECT
public:
    struct Params {
        qint64 minimum = 0;
        qint64 maximum = 100;
        qint64 value = 0;
        bool enabled = true;
        bool showButtons = true;
        std::function<void(qint64)> onChanged;
    };
    explicit CountStepper(Params params, QWidget* parent = nullptr);

    qint64 value() const { return m_value; }
    FilledButton* minusButton() const { return m_minus; }
    FilledButton* plusButton() const { return m_plus; }

    // Shows the value (kept within the bounds) without calling the change action.
    void setValue(qint64 value);
    // Steps as a tap would: by `delta`, kept within the bounds; nothing when disabled or at the bound.
    void step(qint64 delta);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showValue();

    Params m_params;
    qint64 m_value;
    FilledButton* m_minus;
    FilledButton* m_plus;
    QLabel* m_text;
};
