#pragma once

#include "support/fake_backend.h"
#include "support/gate.h"
#include "support/test_constants.h"

#include "base/records/json.h"
#include "core/printing/operation_failure.h"
#include "core/services/kitchen_send.h"
#include "core/services/print_retry_engine.h"
#include "core/storages/local_storage.h"
#include "models/order_model.h"
#include "models/product_model.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The dishes, order and texts of the kitchen-send tests, and how they read what a send left.

namespace zanthor::test {

inline const QString kLocked = QStringLiteral("Đơn bàn đã bị khoá thao tác do đang mở phiếu thanh toán!");
inline const QString kNoPrinter = QStringLiteral(
    "Không nhận diện được thông tin máy in đơn bàn\nKIỂM TRA CÁC NGUYÊN NHÂN:\n- Đơn bàn đã được thanh toán\n"
    "- Đơn bàn đã bị thay đổi (Chuyển bàn, cập nhật đơn bàn)\nVui lòng kiểm tra và chọn lại đơn bàn thao tác!");
inline const QString kKitchenHost = QStringLiteral("192.168.1.50");
inline const QString kBarHost = QStringLiteral("192.168.1.51");

inline ProductModel kitchenPho() {
    ProductModel product;
    product.id = 101;
    product.name = QStringLiteral("Phở bò tái");
    product.unitPrice = QStringLiteral("65000");
    product.numberSelecting = 2;
    product.unit = QStringLiteral("bát");
    product.printerType = 2;
    product.tax = Json(8);
    product.noteForProcessOrder = QStringLiteral("Ít hành, \"không\" mì \\ ớt");
    return product;
}

inline ProductModel kitchenCoffee() {
    ProductModel product;
    product.id = 205;
    product.name = QStringLiteral("Cà phê sữa đá");
    product.unitPrice = QStringLiteral("25000");
    product.discountPrice = QStringLiteral("30000");
    product.numberSelecting = 1;
    product.unit = QStringLiteral("cốc");
    product.printerType = 4;
    product.tax = Json(10);
    return product;
}

// No printer type and a price that is no number.
inline ProductModel kitchenWater() {
    ProductModel product;
    product.id = 310;
    product.name = QStringLiteral("Nước lọc");
    product.unitPrice = QStringLiteral("miễn phí");
    product.numberSelecting = 3;
    product.unit = QStringLiteral("chai");
    product.tax = Json(0);
    return product;
}

inline OrderModel kitchenOrder15() {
    OrderModel order;
    order.id = 15;
    order.name = QStringLiteral("Bàn 1");
    order.misc = QStringLiteral("{\"order_code\":\"HK-0015\"}");
    return order;
}

inline QList<qint64> storedSelectionOf(qint64 orderId) {
    QList<qint64> ids;
    for (const auto& entry : LocalStorage::getProductsSelecting()) {
        if (entry.orderId != orderId)
            continue;
        for (const ProductModel& product : entry.products)
            ids << product.id;
    }
    return ids;
}

// Why a send did not end well: the printer that did not answer, or the text the waiter is told; none when the
// lines went and their ticket printed.
inline QCoro::Task<std::optional<OperationFailure>> failureOf(QCoro::Task<KitchenSendOutcome> sending) {
    const KitchenSendOutcome outcome = co_await std::move(sending);
    if (outcome.kind == KitchenSendOutcome::Kind::sent)
        co_return std::nullopt;
    co_return OperationFailure{.unreachablePrinter = outcome.printer, .text = outcome.text};
}

// The "try printing again" questions of the sends, answered as the test says.
class PrintQuestions {
public:
    QList<PrintRetryPrompt> asked;

    // Answers each question at once with that answer.
    PrintRetryAsk answerAtOnce(PrintRetryAnswer answer = PrintRetryAnswer::printAgain) {
        return [this, answer](PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
            asked << prompt;
            co_return answer;
        };
    }

    // Leaves each question open until the gate opens, then asks to print again.
    PrintRetryAsk answerWhenOpened(Gate& gate) {
        return [this, &gate](PrintRetryPrompt prompt) -> QCoro::Task<PrintRetryAnswer> {
            asked << prompt;
            auto opening = qCoro(&gate, &Gate::opened);
            co_await std::move(opening);
            co_return PrintRetryAnswer::printAgain;
        };
    }
};

// Stores these dishes as the selection of order 15, with their notes and quantities.
inline void storeKitchenSelection(const QList<ProductModel>& products) {
    for (const ProductModel& product : products)
        LocalStorage::updateProductsSelecting(15, product, product.noteForProcessOrder, product.numberSelecting);
}

// The print attempts fail `failures` times, then print.
inline void failKitchenPrints(FakeBackend& backend, int failures) {
    auto count = std::make_shared<int>(0);
    backend.route("POST", kPrintPath, [count, failures](const RecordedRequest&) {
        return (*count)++ < failures ? FakeReply{.body = "0", .contentType = "text/plain"}
                                     : FakeReply{.body = "1", .contentType = "text/plain"};
    });
}

} // namespace zanthor::test
