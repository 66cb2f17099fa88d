#pragma once

#include "base/state/subscription.h"
#include "models/image_order_local.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class BoxImageBillWidget;
class CheckoutNotifier;
class ProviderContainer;
class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The bill photos of the order being checked out: a header with the count and the add button, then one row
// per photo. canAdd allows adding; notes and removal are always offered, behind the waiter code where adding
// is not allowed (the locked Endow tab).
class PQCImageBillCheckerWidget : public QWidget {
    Q_OBJECT
public:
    PQCImageBillCheckerWidget(ProviderContainer& container, bool canAdd, QWidget* parent = nullptr);

    static constexpr int kMaxPhotos = 10;

    QMenu* addMenu() const { return m_menu; }

private:
    void showPhotos(const QList<ImageNoteLocal>& photos);
    BoxImageBillWidget* newRow(const ImageNoteLocal& photo);
    void openAddMenu();
    QCoro::Task<> takeFromCamera();
    QCoro::Task<> pickFromDevice(QList<ImageNoteLocal> attached);
    QCoro::Task<> removePhoto(ImageNoteLocal photo);
    QCoro::Task<> changeNote(ImageNoteLocal photo, QString note);
    // Whether a change may go on: at once where adding is allowed, else once the waiter code is accepted.
    QCoro::Task<bool> passLock();
    BoxImageBillWidget* rowOf(const QString& path) const;

    ProviderContainer& m_container;
    const bool m_canAdd;
    Subscription m_checkoutHold;
    std::shared_ptr<CheckoutNotifier> m_checkout;
    Subscription m_photosSubscription;
    QLabel* m_title;
    QToolButton* m_add;
    QMenu* m_menu;
    QVBoxLayout* m_rows;
    QList<BoxImageBillWidget*> m_boxes;
    // The photos when the add menu was last opened: the duplicate checks of an addition use them.
    QList<ImageNoteLocal> m_attachedAtMenu;
};
