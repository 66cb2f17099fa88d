/*
 * Shows one rating question as a tinted card with its name, a row of stars and a note field. The
 * widget works on its own copy of the rating. A click on a star changes that copy, redraws the
 * stars and the hint from it, and then tells the owner through the callbacks; note edits go
 * straight to the owner.
 */
#include "ui/pages/payment_rating/payment_rating_box_widget.h"

#include "base/l10n/l10n.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/style.h"
#include "ui/kit/text_field_simple_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kStarSize = 32;
// Used as both the minimum and the maximum, so the note field keeps a height of three lines.
constexpr int kHintLines = 3;
constexpr int kCardAlpha = 28;

} // namespace

// Both callbacks are called without being tested, so the caller has to supply both.
PaymentRatingBoxWidget::PaymentRatingBoxWidget(const CustomerRating& rating, Actions actions, QWidget* parent)
    : QWidget(parent), m_rating(rating), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("ratingQuestion"));
    setProperty("key", rating.key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* name = showingPlainText(new QLabel(rating.getNameView(), this));
    name->setObjectName(QStringLiteral("ratingQuestionName"));
    name->setWordWrap(true);
    name->setFont(styleConfig().textSemiBold.font());
    column->addWidget(name);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // A question with no stars, maxStar 0 or less, shows the note field alone; m_stars then stays
    // empty.
    if (rating.maxStar > 0) {
        auto* bar = new QHBoxLayout;
        bar->setSpacing(0);
        for (qint64 star = 1; star <= rating.maxStar; ++star) {
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("ratingStar"));
            // showStars reads this number back to decide whether the button is lit.
            button->setProperty("star", star);
            button->setAutoRaise(true);
            button->setIconSize(QSize(kStarSize, kStarSize));
            button->setCursor(Qt::PointingHandCursor);
            button->setFocusPolicy(Qt::TabFocus);
            connect(button, &QToolButton::clicked, this, [this, star] { choose(star); });
            bar->addWidget(button);
            m_stars << button;
        }
        row->addLayout(bar);
    }
    m_note = new TextFieldSimpleWidget({.hint = hintFor(rating, rating.star),
                                        .onChanged = [this](const QString& text) { m_actions.onNote(text.trimmed()); },
                                        .initialValue = rating.note,
                                        .inputFormatters = InputFormatters{},
                                        .multiLine = true,
                                        .minLines = kHintLines,
                                        .maxLines = kHintLines,
                                        .fillColor = QColor(Qt::white)},
                                       this);
    m_note->setObjectName(QStringLiteral("ratingNote"));
    row->addWidget(m_note, 1);
    column->addLayout(row);
    // The buttons have had no icon until now; this call gives them one, matching the stored star.
    showStars();
}

// Picks the hint for the chosen star. Star 0 stands for no choice yet and gets the general note
// text, as does a star without a hint of its own.
QString PaymentRatingBoxWidget::hintFor(const CustomerRating& rating, qint64 star) {
    if (rating.maxStar <= 0)
        return S::current().customer_reviews_hint();
    if (star != 0) {
        for (const CustomerRatingHint& hint : rating.hints) {
            if (hint.star == star)
                return hint.content;
        }
    }
    return S::current().customer_reviews_note();
}

// The star is stored first because showStars compares against m_rating. Clicking the star already
// chosen reports it again; no click leads back to 0.
void PaymentRatingBoxWidget::choose(qint64 star) {
    m_rating.star = star;
    showStars();
    m_note->textEdit()->setPlaceholderText(hintFor(m_rating, star));
    m_actions.onStar(star);
}

void PaymentRatingBoxWidget::showStars() {
    for (QToolButton* button : std::as_const(m_stars)) {
        // With 3 chosen out of 5, stars 1 to 3 are lit and 4 and 5 show the border icon.
        const bool lit = button->property("star").toLongLong() <= m_rating.star;
        button->setIcon(appIcon(lit ? AppIcon::star : AppIcon::starBorder, CustomStyle::mainColor, kStarSize));
        button->setProperty("lit", lit);
    }
}

void PaymentRatingBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    // A copy, so that setting the alpha leaves the shared colour alone. At 28 of 255 the tint is
    // about 11% opaque and the background shows through.
    QColor tint = CustomStyle::mainColor;
    tint.setAlpha(kCardAlpha);
    painter.fillPath(shape, tint);
}
