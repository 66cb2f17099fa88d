#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class MenuIdNotifier;
class ScrollController;
class ScrollToId;

// Before a scroll to a tapped category: when a filter is on, switches all of them off and waits 100 ms so
// the list stands without filters before it is measured.
QCoro::Task<void> checkAfterScrollToId(std::shared_ptr<MenuIdNotifier> notifier);

// After a move of a product list: marks the section in view as the visible category (never the tail), then,
// 10 ms later, eases the category column or bar to it over 375 ms. Steps that cannot be carried out are
// skipped. `list` and `bar` may go away meanwhile.
QCoro::Task<void> followSectionInView(std::shared_ptr<MenuIdNotifier> notifier, std::shared_ptr<ScrollToId> list,
                                      QPointer<ScrollController> bar);
