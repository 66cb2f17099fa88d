#pragma once

#include "support/async_test_helpers.h"
#include "support/kitchen_send_data.h"
#include "support/manual_clock.h"
#include "support/repository_fixture.h"

#include "core/network/repositories/order_repository_impl.h"
#include "core/services/print_retry_engine.h"

#include <memory>

namespace zanthor::test {

// The sample restaurant's fake back end, after order 15's payment was reported at 11:40: a settings store and a clock
// of its own (at 11:45), the order repository and a ticket engine that reports nothing, and print questions answered
// at once.
class PaidOrderFixture {
protected:
    RepositoryFixture m_fixture;
    std::unique_ptr<TemporarySettings> m_settings;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<OrderRepositoryImpl> m_repository;
    std::shared_ptr<PrintRetryEngine> m_engine;
    PrintQuestions m_questions;

    FakeBackend& backend() { return m_fixture.backend(); }

    void initPaidOrder() {
        m_settings = std::make_unique<TemporarySettings>();
        m_settings->reopen();
        m_fixture.init();
        m_clock = std::make_shared<ManualClock>(DateTime::local(2026, 3, 5, 11, 45));
        m_repository =
            std::make_shared<OrderRepositoryImpl>(m_fixture.client(), m_fixture.storedData(), m_fixture.ping());
        m_engine = std::make_shared<PrintRetryEngine>(m_repository, [](ErrorLogModel) {});
        m_questions = PrintQuestions{};
    }
    void cleanupPaidOrder() {
        m_engine.reset();
        m_repository.reset();
        m_fixture.cleanup();
        m_clock.reset();
        m_settings.reset();
    }
};

} // namespace zanthor::test
