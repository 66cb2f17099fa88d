/*
 * Keeps a list of covers in which an entry stays until the Hold returned for it is released,
 * overwritten or destroyed. A Hold knows its entry by id and the list only weakly, so it may
 * outlive the list. Id 0 marks a Hold without an entry, and a move leaves 0 behind so that one
 * Hold alone releases the entry.
 */
#include "ui/session/progress_covers.h"

#include <utility>

ProgressCovers::Hold::Hold(std::weak_ptr<ProgressCovers> covers, quint64 id) : m_covers(std::move(covers)), m_id(id) {}

ProgressCovers::Hold::Hold(Hold&& other) noexcept
    : m_covers(std::move(other.m_covers)), m_id(std::exchange(other.m_id, 0)) {}

ProgressCovers::Hold& ProgressCovers::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // The entry held so far goes first; otherwise it would stay in the list with no owner to
        // remove it.
        release();
        m_covers = std::move(other.m_covers);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

ProgressCovers::Hold::~Hold() {
    release();
}

void ProgressCovers::Hold::release() {
    // The id is zeroed before the removal, so the destructor after an explicit release does
    // nothing.
    const quint64 id = std::exchange(m_id, 0);
    if (id == 0)
        return;
    if (const std::shared_ptr<ProgressCovers> covers = m_covers.lock())
        covers->release(id);
}

ProgressCovers::Hold ProgressCovers::hold(HomeEvent event) {
    const quint64 id = ++m_lastId;
    update([&](QList<ProgressCover>& next) { next << ProgressCover{id, event}; });
    // The list has to be owned by a shared_ptr: without one the weak pointer is empty and the
    // entry would never be removed.
    return Hold(weak_from_this(), id);
}

std::optional<HomeEvent> ProgressCovers::top() const {
    if (state().isEmpty())
        return std::nullopt;
    return state().last().event;
}

void ProgressCovers::release(quint64 id) {
    update([&](QList<ProgressCover>& next) {
        next.removeIf([id](const ProgressCover& cover) { return cover.id == id; });
    });
}
