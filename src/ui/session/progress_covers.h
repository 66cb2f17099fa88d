#pragma once

#include "base/state/notifier.h"
#include "ui/session/home_event.h"

#include <QList>

#include <memory>
#include <optional>

// One running operation's cover: the event whose progress text it shows.
struct ProgressCover {
    quint64 id = 0;
    HomeEvent event = HomeEvent::normal;

    bool operator==(const ProgressCover&) const = default;
};

// The progress covers of the running operations, oldest first. The screen stays covered while any is held,
// with the text of the latest; an operation that ends takes away its own cover only.
class ProgressCovers : public Notifier<QList<ProgressCover>>, public std::enable_shared_from_this<ProgressCovers> {
public:
    // Gives the cover back when destroyed or released, also after the covers are gone.
    class [[nodiscard]] Hold {
    public:
        Hold() = default;
        Hold(std::weak_ptr<ProgressCovers> covers, quint64 id);
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

        void release();

    private:
        std::weak_ptr<ProgressCovers> m_covers;
        quint64 m_id = 0;
    };

    Hold hold(HomeEvent event);
    // The event of the latest cover still held.
    std::optional<HomeEvent> top() const;

private:
    void release(quint64 id);

    quint64 m_lastId = 0;
};
