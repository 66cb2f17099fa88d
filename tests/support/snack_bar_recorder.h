#pragma once

#include <QObject>
#include <QStringList>

namespace zanthor::test {

// Records the text of every snack bar shown while it lives. A snack bar goes after a second; on a busy machine
// it may come and go between two looks of a test, so tests ask the recorder, not the screen.
class SnackBarRecorder : public QObject {
public:
    SnackBarRecorder();

    const QStringList& texts() const { return m_texts; }
    // The text of the last snack bar shown; empty when none was.
    QString last() const { return m_texts.isEmpty() ? QString() : m_texts.constLast(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_texts;
};

} // namespace zanthor::test
