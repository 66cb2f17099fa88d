/*
 * Builds two kinds of title, a padded label and a dialog's title row with a close button. Texts
 * get their font through style sheets made once in the constructors. A tap on the button goes to
 * closeDialog, which looks up the parent chain for what to close.
 */
#include "ui/kit/title_widgets.h"

#include "base/l10n/l10n.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/navigator.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QDialog>
#include <QHBoxLayout>

// Only the text is moved out of params; the other fields are still read below.
TitleLineWidget::TitleLineWidget(Params params, QWidget* parent) : QLabel(std::move(params.text), parent) {
    setObjectName(QStringLiteral("titleLine"));
    setTextFormat(params.format);
    setWordWrap(true);
    setContentsMargins(12, 12, 12, 12);
    // A size from the caller is used as given; only the default goes through ScreenUtil::sp.
    TextStyle style =
        styleConfig().textRegular.withSize(params.fontSize.value_or(ScreenUtil::sp(15))).withWeight(params.fontWeight);
    if (params.color)
        style = style.withColor(*params.color);
    setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style.css()));
}

TitleDialogWithCloseWidget::TitleDialogWithCloseWidget(const QString& title, QWidget* parent, Qt::TextFormat format)
    : QWidget(parent), m_close(new FilledButton(this)) {
    setObjectName(QStringLiteral("titleDialogWithClose"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("titleDialogText"));
    label->setTextFormat(format);
    label->setWordWrap(true);
    label->setStyleSheet(styleConfig().textBold.withSize(ScreenUtil::sp(15)).css());
    // The title takes the spare width and wraps, while the button keeps its own.
    row->addWidget(label, 1);

    m_close->setObjectName(QStringLiteral("titleDialogClose"));
    // A function rather than a string, so each call reads the text of the current language.
    m_close->setDefaultLabel([] { return S::current().close(); });
    m_close->setBackground([] { return QColor::fromRgba(0xFFFFCDD2); });
    m_close->setForeground([] { return QColor::fromRgba(0xFFD32F2F); });
    m_close->setTextStyle(styleConfig().textSemiBold.withSize(ScreenUtil::sp(13)));
    m_close->setPadding(QMargins(16, 8, 16, 8));
    m_close->setCornerRadius(18);
    m_close->setOnTap([this] { closeDialog(); });
    row->addWidget(m_close);
}

void TitleDialogWithCloseWidget::closeDialog() {
    // Stops at the nearest dialog, so of two nested dialogs only the inner one is rejected.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->reject();
            return;
        }
    }
    // No dialog above: the row stands in a page, which is popped instead.
    pop(this);
}
