/*
 * Turns the parser's events into values through a stack of frames. The kind of the top frame
 * decides whether an event goes to a typed sink, into a JSON tree or nowhere. A sink either stores
 * its value and reports to the top frame, or pushes a frame whose end reports to the one below. A
 * failed value does not stop the parse, while nesting beyond the limit throws at once. All trees
 * share the same members, so only one is built at a time.
 */
#include "base/records/record_text_reader.h"

namespace record_text_detail {

namespace {

// A list or a map of a tree. A map holds room for a few entries at once: its entries are copied, each value
// whole, whenever it grows.
Json emptyContainer(bool object) {
    if (!object)
        return Json::array();
    Json map = Json::object();
    map.get_ref<Json::object_t&>().reserve(4);
    return map;
}

// The root of the text: one value, read into the root sink.
Sink rootNext(Frame& frame) {
    return frame.sink;
}
void rootKey(Frame&, Reader&, std::string_view) {}
// A root that was read well passes a null failure here, which leaves read() nothing to throw.
void rootDone(Frame& frame, Reader&, Outcome, std::exception_ptr failure) {
    frame.failure = std::move(failure);
}
std::exception_ptr rootEnd(Frame& frame, Reader&) {
    return frame.failure;
}
constexpr FrameOps kRootOps{&rootNext, &rootKey, &rootDone, &rootEnd};

} // namespace

Json Scalar::take() const {
    switch (kind) {
    case boolean:
        return flag;
    case integer:
        return signedNumber;
    case whole:
        return unsignedNumber;
    case floating:
        return doubleNumber;
    case text:
        return *string;
    case null:
        break;
    }
    return nullptr;
}

void skipScalar(void*, const char*, Reader&, Scalar&) {}
void skipStart(void*, const char*, Reader& reader, bool) {
    // The skipped value needs a frame of its own, or its contents would reach the frame that
    // refused it.
    reader.pushSkipped();
}
void skipFinish(void*, const char*, Reader&, Json&&) {}

Reader::Reader(Sink root) {
    m_frames.reserve(16);
    m_frames.push_back(Frame{.ops = &kRootOps, .sink = root});
}

void Reader::throwParseFailure(QByteArrayView text) const {
    // The parser may have stopped at an error before start() met the limit, so the text itself is
    // checked; excessive nesting takes precedence over the parser's message.
    if (jsonNestsTooDeep(text))
        throwJsonTooDeep();
    throw RecordError("FormatException: " + m_parseError);
}

void Reader::pushTyped(const FrameOps* ops, void* target, const char* key, size_t fields) {
    // Open records stack their outcomes in one vector: if the outer one has 5 fields, a record
    // nested in it begins at 5. The frame keeps an index, not a pointer, because the resize may
    // move the vector.
    const size_t outcomes = m_outcomes.size();
    m_outcomes.resize(outcomes + fields, Outcome::unseen);
    m_frames.push_back(Frame{.ops = ops, .target = target, .key = key, .outcomes = outcomes});
}

void Reader::pushTree(bool object, Sink sink) {
    m_frames.push_back(Frame{.kind = Frame::tree, .sink = sink});
    m_tree = emptyContainer(object);
    m_treePath.assign(1, &m_tree);
}

void Reader::pushSkipped() {
    m_frames.push_back(Frame{.kind = Frame::skipped, .depth = 1});
}

void Reader::keepFailure(size_t outcome, std::exception_ptr failure) {
    m_failures.emplace_back(outcome, std::move(failure));
}

std::exception_ptr Reader::failureAt(size_t outcome) const {
    // The last failure kept there: a key given twice counts by its last value.
    for (auto at = m_failures.rbegin(); at != m_failures.rend(); ++at) {
        if (at->first == outcome)
            return at->second;
    }
    return nullptr;
}

QString Reader::text(const char* key, const std::string& utf8) {
    // Two keys can fall into one slot. The check below compares both the key's address and the
    // bytes, so a clash costs a new decoding but never gives the wrong text.
    LastText& last = m_lastTexts[(quintptr(key) >> 4) % m_lastTexts.size()];
    if (last.key != key || last.utf8 != utf8) {
        last.key = key;
        last.utf8 = utf8;
        last.text = toQString(utf8);
    }
    return last.text;
}

bool Reader::value(Scalar& value) {
    Frame& top = m_frames.back();
    switch (top.kind) {
    case Frame::typed: {
        const Sink sink = top.ops->next(top);
        sink.ops->scalar(sink.target, sink.key, *this, value);
        break;
    }
    case Frame::tree:
        addToTree(value.take());
        break;
    case Frame::skipped:
        break;
    }
    return true;
}

bool Reader::start(bool object) {
    if (++m_depth > kMaxJsonDepth)
        throwJsonTooDeep();
    Frame& top = m_frames.back();
    switch (top.kind) {
    case Frame::typed: {
        // The sink is a copy, because its start may push a frame and move the stack; top must not
        // be used after that call.
        const Sink sink = top.ops->next(top);
        sink.ops->start(sink.target, sink.key, *this, object);
        break;
    }
    case Frame::tree:
        m_treePath.push_back(&addToTree(emptyContainer(object)));
        break;
    case Frame::skipped:
        ++top.depth;
        break;
    }
    return true;
}

bool Reader::end() {
    --m_depth;
    Frame& top = m_frames.back();
    switch (top.kind) {
    case Frame::typed: {
        // The order matters: the frame's end still reads its outcomes and failures, so they are
        // dropped afterwards, and the frame must be gone before fail() or done() reports to the
        // one below. A record beginning at 5 drops the failures kept at 5 and above; one kept at 2
        // belongs to an outer record and stays.
        std::exception_ptr failure = top.ops->end(top, *this);
        const size_t outcomes = top.outcomes;
        m_frames.pop_back();
        m_outcomes.resize(outcomes);
        while (!m_failures.empty() && m_failures.back().first >= outcomes)
            m_failures.pop_back();
        if (failure)
            fail(std::move(failure));
        else
            done();
        break;
    }
    case Frame::tree:
        m_treePath.pop_back();
        if (m_treePath.empty()) {
            // Copied before the pop destroys the frame; finish then reports to the frame below.
            const Sink sink = top.sink;
            m_frames.pop_back();
            sink.ops->finish(sink.target, sink.key, *this, std::move(m_tree));
        }
        break;
    case Frame::skipped:
        if (--top.depth == 0)
            m_frames.pop_back();
        break;
    }
    return true;
}

// As the parser's own tree builder adds a value: appended to a list, or set at the map's last key (a key given
// twice keeps its place and takes the last value).
Json& Reader::addToTree(Json&& value) {
    // The pointers in the path stay valid because a parent gets no new entry while a child of it
    // is open.
    Json& parent = *m_treePath.back();
    if (parent.is_array()) {
        auto& array = parent.get_ref<Json::array_t&>();
        array.push_back(std::move(value));
        return array.back();
    }
    *m_treeSlot = std::move(value);
    return *m_treeSlot;
}

bool Reader::null() {
    Scalar scalar;
    return value(scalar);
}

bool Reader::boolean(bool value) {
    Scalar scalar{.kind = Scalar::boolean, .flag = value};
    return this->value(scalar);
}

bool Reader::number_integer(qint64 value) {
    Scalar scalar{.kind = Scalar::integer, .signedNumber = value};
    return this->value(scalar);
}

bool Reader::number_unsigned(quint64 value) {
    Scalar scalar{.kind = Scalar::whole, .unsignedNumber = value};
    return this->value(scalar);
}

bool Reader::number_float(double value, const std::string&) {
    Scalar scalar{.kind = Scalar::floating, .doubleNumber = value};
    return this->value(scalar);
}

bool Reader::string(std::string& value) {
    Scalar scalar{.kind = Scalar::text, .string = &value};
    return this->value(scalar);
}

// JSON text has no binary values; the parser's interface requires the event all the same.
bool Reader::binary(Json::binary_t&) {
    return true;
}

bool Reader::start_object(std::size_t) {
    return start(true);
}

bool Reader::key(std::string& key) {
    Frame& top = m_frames.back();
    // Keys in a skipped value are ignored. In a tree the key's entry is made at once, and its slot
    // holds because the next event is that key's value.
    if (top.kind == Frame::typed)
        top.ops->key(top, *this, key);
    else if (top.kind == Frame::tree)
        m_treeSlot = &m_treePath.back()->get_ref<Json::object_t&>()[key];
    return true;
}

bool Reader::end_object() {
    return end();
}

bool Reader::start_array(std::size_t) {
    return start(false);
}

bool Reader::end_array() {
    return end();
}

bool Reader::parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // The message is kept for throwParseFailure(), which read() calls because this event, alone
    // among them, returns false.
    m_parseError = error.what();
    return false;
}

} // namespace record_text_detail
