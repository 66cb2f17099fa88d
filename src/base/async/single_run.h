#pragma once

#include <memory>
#include <optional>
#include <utility>

// Marks one kind of operation as running; a second start is refused until the hold is released. The mark
// outlives its owner, so a coroutine may release it after the owner is gone.
class SingleRun {
public:
    class Hold {
    public:
        explicit Hold(std::shared_ptr<bool> busy) : m_busy(std::move(busy)) {}
        Hold(Hold&&) noexcept = default;
        Hold& operator=(Hold&&) noexcept = default;
        ~Hold() {
            if (m_busy)
                *m_busy = false;
        }

    private:
        std::shared_ptr<bool> m_busy;
    };

    // Whether a hold is alive.
    bool isRunning() const { return *m_busy; }
    // None while a hold is alive.
    std::optional<Hold> tryStart() {
        if (*m_busy)
            return std::nullopt;
        *m_busy = true;
        return Hold(m_busy);
    }

private:
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
