/*
 * Translates an online request's numeric status into the forms the program uses. The stored code
 * becomes a RequestStatus, that becomes a RequestProcessingStatus, and the latter selects the
 * title and colour. It also builds texts describing the expected models, each appending the
 * description of the model nested in it.
 */
#include "models/o2o_order_model.h"

#include "base/l10n/l10n.h"

namespace {

const QString kSeparator = QString(27, QLatin1Char('='));

QString requestOrderItemInterface() {
    return QStringLiteral("@Default('') dynamic id\n"
                          "@Default('') String codeProduct\n"
                          "@Default(0) int quantity\n"
                          "@Default('') String note\n"
                          "@Default('') String image\n"
                          "@Default('') String name\n"
                          "@Default('') String noteRestaurant");
}

} // namespace

int requestStatusCode(RequestStatus status) {
    switch (status) {
    case RequestStatus::waiting:
        return 0;
    case RequestStatus::accepted:
        return 1;
    case RequestStatus::cancelled:
        return 2;
    }
    // Reached only by a value outside the enum, which is then sent as waiting.
    return 0;
}

// The title is looked up in the current language on each call, so a kept copy won't follow a
// language change.
QString RequestProcessingStatusEx::title(RequestProcessingStatus status) {
    const S& texts = S::current();
    switch (status) {
    case RequestProcessingStatus::all:
        return texts.all();
    case RequestProcessingStatus::waiting:
        return texts.wait_for_handling();
    case RequestProcessingStatus::accept:
        return texts.accepted();
    case RequestProcessingStatus::cancel:
        return texts.canceled();
    }
    return {};
}

QColor RequestProcessingStatusEx::color(RequestProcessingStatus status) {
    switch (status) {
    case RequestProcessingStatus::all:
        // The values are in ARGB order; the leading FF makes each colour opaque.
        return QColor::fromRgba(0xFFFF8F00);
    case RequestProcessingStatus::waiting:
        return QColor::fromRgba(0xFF2196F3);
    case RequestProcessingStatus::accept:
        return QColor::fromRgba(0xFF4CAF50);
    case RequestProcessingStatus::cancel:
        return QColor::fromRgba(0xFFF44336);
    }
    return {};
}

RequestStatus RequestOrderModel::requestStatus() const {
    // Comparing through requestStatusCode keeps the numbers in one place for both directions. An
    // unknown code such as 7 matches neither test and counts as waiting, so isProcessed() is false
    // for it.
    if (status == requestStatusCode(RequestStatus::accepted))
        return RequestStatus::accepted;
    if (status == requestStatusCode(RequestStatus::cancelled))
        return RequestStatus::cancelled;
    return RequestStatus::waiting;
}

// Never gives all, which is a choice for filtering and not a state a request can have.
RequestProcessingStatus RequestOrderModel::processingStatus() const {
    switch (requestStatus()) {
    case RequestStatus::waiting:
        return RequestProcessingStatus::waiting;
    case RequestStatus::accepted:
        return RequestProcessingStatus::accept;
    case RequestStatus::cancelled:
        return RequestProcessingStatus::cancel;
    }
    return RequestProcessingStatus::waiting;
}

QString RequestOrderModel::userSender() const {
    const QString trimmed = sender.trimmed();
    // The comparison is case-sensitive and made after trimming: " user " becomes the general word
    // for customers, while "User" is shown as it is.
    if (trimmed.isEmpty() || trimmed == QLatin1String("user"))
        return S::current().customers();
    return trimmed;
}

// This text is written by hand, apart from fields(), so a changed member or default has to be
// updated in both.
QString RequestOrderModel::getModelInterface() {
    return QStringLiteral("@Default(-1) dynamic id\n"
                          "@Default(0) int status\n"
                          "@Default([]) List<RequestOrderItemModel> listItem\n"
                          "DateTime? timeOrder\n"
                          "@Default('') String sender\n"
                          "@Default('') String notes\n"
                          "@Default(1) int orderTimes\n"
                          "\n") +
           kSeparator + QStringLiteral("\nRequestOrderItemModel - interface\n") + requestOrderItemInterface();
}

// Describes three levels: the order, then its requests, then their dishes, the last two coming
// from RequestOrderModel's own text.
QString O2OOrderModel::getModelInterface() {
    return QStringLiteral("@Default(-1) int orderId\n"
                          "@Default([]) List<String> qrOrderO2o\n"
                          "@Default(-1) int restaurantId\n"
                          "@Default('') String tableName\n"
                          "@Default([]) List<RequestOrderModel> items\n"
                          "@Default('') String orderCode\n"
                          "@Default(-1) int userId\n"
                          "\n") +
           kSeparator + QStringLiteral("\nRequestOrderModel - interface\n") + RequestOrderModel::getModelInterface();
}
