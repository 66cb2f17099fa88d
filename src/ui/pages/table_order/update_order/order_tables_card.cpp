/*
 * Lays out the title, the content area and the button row of a table choice dialog from top to
 * bottom. The caller gets the parts back, to draw in the content area and to name or disable the
 * buttons.
 */
#include "ui/pages/table_order/update_order/order_tables_card.h"

#include "ui/kit/app_dialog.h"
#include "ui/kit/screen_util.h"
#include "ui/kit/style.h"

#include <QLabel>
#include <QVBoxLayout>

OrderTablesCard fillOrderTablesCard(DialogFrame* frame, const QString& title, ButtonCancelWidget::Params cancel,
                                    ButtonSimpleWidget::Params confirm) {
    QVBoxLayout* column = frame->column();
    auto* titleLabel = new QLabel(title, frame);
    titleLabel->setFont(styleConfig().textSemiBold.withSize(ScreenUtil::sp(15)).font());
    column->addWidget(titleLabel);
    column->addSpacing(12);
    auto* content = new QWidget(frame);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Only the content has a stretch factor, so it takes the spare height and the buttons stay at
    // the bottom.
    column->addWidget(content, 1);
    column->addSpacing(16);
    auto* cancelButton = new ButtonCancelWidget(std::move(cancel), frame);
    auto* confirmButton = new ButtonSimpleWidget(std::move(confirm), frame);
    column->addLayout(spreadEvenly({cancelButton, confirmButton}, 16));
    // These pointers do not own anything: the widgets are children of the frame and go with it.
    return {titleLabel, contentLayout, cancelButton, confirmButton};
}
