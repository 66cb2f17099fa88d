/*
 * Holds the waiting steps around a scroll of the menu, as coroutines: one clears the filters
 * before the list moves, the other lets the category bar follow the list afterwards.
 */
#include "ui/pages/menu/menu_scroll_steps.h"

#include "ui/kit/scroll_to_id.h"
#include "ui/pages/menu/menu_sections_model.h"
#include "ui/session/menu_id_notifier.h"

#include <QCoro/QCoroTimer>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr int kBarAnimationMs = 375;

} // namespace

QCoro::Task<void> checkAfterScrollToId(std::shared_ptr<MenuIdNotifier> notifier) {
    const MenuIdState& state = notifier->state();
    if (state.keywordSearch.isEmpty() && !state.tagSelect && !state.onlyDishOrderCurrent)
        co_return;
    notifier->changeSearch(QString());
    notifier->changeTagSelect(std::nullopt);
    auto waiting = QCoro::sleepFor(100ms);
    co_await std::move(waiting);
}

QCoro::Task<void> followSectionInView(std::shared_ptr<MenuIdNotifier> notifier, std::shared_ptr<ScrollToId> list,
                                      QPointer<ScrollController> bar) {
    const std::optional<QString> id = list->idPosition();
    if (!id || *id == MenuSectionsModel::kTailId)
        co_return;
    const auto view = notifier->categoryIdView();
    // The section is already marked, so further scrolling inside it starts no new animation.
    if (view && *id == QString::number(*view))
        co_return;
    notifier->updateCategoryViewId(id->toLongLong());
    auto waiting = QCoro::sleepFor(10ms);
    co_await std::move(waiting);
    // The notifier may have been disposed and the bar destroyed during the wait, so both are
    // checked before use.
    if (notifier->isDisposed() || !bar || !bar->hasClients())
        co_return;
    // The list may have moved on meanwhile; the bar goes to the section in view now.
    const std::optional<QString> again = list->idPosition();
    if (!again || *again == MenuSectionsModel::kTailId)
        co_return;
    const double target = notifier->getPositionCategoryScroll(bar->maxScrollExtent(), again->toLongLong());
    bar->animateTo(target, kBarAnimationMs, QEasingCurve::OutCubic);
}
