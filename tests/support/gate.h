#pragma once

#include <QObject>

namespace zanthor::test {

// Holds a faked call until the test opens it: the call awaits `opened`, the test calls `open()`. Each
// `open()` lets through the calls waiting then; `isOpen()` lets a call that comes later pass at once.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }
    void open() {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace zanthor::test
