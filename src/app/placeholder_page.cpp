/*
 * Builds a page with an app bar on top and a centred column of logo, app name, version and a
 * status text. The name and version are read once from the configuration, while the status text
 * comes from the translations and is set again through retranslate() whenever the language
 * changes.
 */
#include "app/placeholder_page.h"

#include "base/config/app_config.h"
#include "base/l10n/l10n.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The app's initial on a round orange badge.
class LogoBadge : public QWidget {
public:
    // The fixed square size makes the ellipse drawn over rect() a circle.
    explicit LogoBadge(QWidget* parent) : QWidget(parent) { setFixedSize(120, 120); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(styleConfig().accentOrange);
        painter.drawEllipse(rect());
        QFont font = painter.font();
        font.setPixelSize(56);
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // left(1) of an empty name is an empty string, so only the disc would be drawn.
        painter.drawText(rect(), Qt::AlignCenter, appConfig().name.left(1));
    }
};

} // namespace

PlaceholderPage::PlaceholderPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("placeholderPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("appBar"));
    // The style sheet picks its rules by this property. It is set before the widget is first
    // polished; a later change would need a repolish to show.
    appBar->setProperty("role", QStringLiteral("appBar"));
    appBar->setAttribute(Qt::WA_StyledBackground);
    auto* barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(16, 0, 16, 0);
    auto* title = new QLabel(appConfig().name, appBar);
    title->setObjectName(QStringLiteral("appBarTitle"));
    title->setProperty("role", QStringLiteral("appBarTitle"));
    barRow->addWidget(title);
    column->addWidget(appBar);

    // This stretch and the equal one at the end share the free height, which keeps the group in
    // the middle below the bar.
    column->addStretch(1);
    auto* logo = new LogoBadge(this);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* name = new QLabel(appConfig().name, this);
    name->setObjectName(QStringLiteral("appName"));
    // The name is twice the size of the bold text style, so 16 there would give 32 here.
    name->setStyleSheet(styleConfig().textBold.withSize(styleConfig().textBold.fontSize * 2).css());
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    auto* version = new QLabel(appConfig().version.toLower(), this);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setStyleSheet(styleConfig().textRegular.withColor(QColor::fromRgba(0xFF9E9E9E)).css());
    column->addWidget(version, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("placeholderStatus"));
    m_status->setStyleSheet(styleConfig().textSemiBold.css());
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    column->addStretch(1);

    connect(&S::notifier(), &LanguageNotifier::languageChanged, this, &PlaceholderPage::retranslate);
    // The signal reports only later changes, so the first text is set by hand. m_status must exist
    // by now, as retranslate() uses it unchecked.
    retranslate();
}

void PlaceholderPage::retranslate() {
    m_status->setText(S::current().notAvailableYet());
}
