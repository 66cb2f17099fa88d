#pragma once

#include "base/state/notifier.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>

// One running operation's cover: the event whose progress text it shows.
template <typename Event>
struct OperationCover {
    quint64 id = 0;
    Event event{};

    bool operator==(const OperationCover&) const = default;
};

// The progress covers of the running operations, oldest first. The screen stays covered while any is held,
// with the text of the latest; an operation that ends takes away its own cover only, whatever events it
// went through.
template <typename Event>
class OperationCovers : public Notifier<QList<OperationCover<Event>>>,
                        public std::enable_shared_from_this<OperationCovers<Event>> {
public:
    // Gives the cover back when destroyed or released, also after the covers are gone.
    class [[nodiscard]] Hold {
    public:
        Hold() = default;
        Hold(std::weak_ptr<OperationCovers> covers, quint64 id) : m_covers(std::move(covers)), m_id(id) {}
        Hold(Hold&& other) noexcept : m_covers(std::move(other.m_covers)), m_id(std::exchange(other.m_id, 0)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                release();
                m_covers = std::move(other.m_covers);
                m_id = std::exchange(other.m_id, 0);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }

        // The operation went on to another step: its cover shows that step's text.
        void change(Event event) {
            if (const auto covers = m_covers.lock(); covers && m_id != 0)
                covers->change(m_id, event);
        }

        void release() {
            const quint64 id = std::exchange(m_id, 0);
            if (id == 0)
                return;
            if (const auto covers = m_covers.lock())
                covers->release(id);
        }

    private:
        std::weak_ptr<OperationCovers> m_covers;
        quint64 m_id = 0;
    };

    Hold hold(Event event) {
        const quint64 id = ++m_lastId;
        this->update([&](QList<OperationCover<Event>>& next) { next << OperationCover<Event>{id, event}; });
        return Hold(this->weak_from_this(), id);
    }

    // The event of the latest cover still held.
    std::optional<Event> top() const {
        if (this->state().isEmpty())
            return std::nullopt;
        return this->state().last().event;
    }

private:
    void change(quint64 id, Event event) {
        this->update([&](QList<OperationCover<Event>>& next) {
            for (OperationCover<Event>& cover : next) {
                if (cover.id == id)
                    cover.event = event;
            }
        });
    }

    void release(quint64 id) {
        this->update([&](QList<OperationCover<Event>>& next) {
            next.removeIf([id](const OperationCover<Event>& cover) { return cover.id == id; });
        });
    }

    quint64 m_lastId = 0;
};
