#pragma once

#include "models/customer_model.h"

#include <QList>
#include <QWidget>

#include <functional>

class QToolButton;
class TextFieldSimpleWidget;

// One rating question on a tinted card: its name, the star bar when it has stars, and the note field whose
// hint follows the chosen stars.
class PaymentRatingBoxWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(qint64 star)> onStar;
        // The note with blanks trimmed at both ends.
        std::function<void(const QString& note)> onNote;
    };
    PaymentRatingBoxWidget(const CustomerRating& rating, Actions actions, QWidget* parent = nullptr);

    // The note field's hint for these stars.
    static QString hintFor(const CustomerRating& rating, qint64 star);

    TextFieldSimpleWidget* noteField() const { return m_note; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(qint64 star);
    void showStars();

    CustomerRating m_rating;
    Actions m_actions;
    QList<QToolButton*> m_stars;
    TextFieldSimpleWidget* m_note;
};
