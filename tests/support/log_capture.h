#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace zanthor::test {

struct LoggedMessage {
    QtMsgType type;
    QString category;
    QString text;
};

// Keeps the messages logged while it lives instead of printing them. One at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<LoggedMessage>& messages() const { return m_messages; }
    // The texts of the warnings logged in the category ("zanthor.core").
    QStringList warnings(const QString& category) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QList<LoggedMessage> m_messages;
    QtMessageHandler m_previous;
};

} // namespace zanthor::test
