/*
 * Collects Qt's log output in a list while a capture lives. Qt takes only a plain function as
 * handler, so the static one finds the current capture's list through a pointer shared by the
 * whole file.
 */
#include "support/log_capture.h"

#include <QStringList>

namespace zanthor::test {

namespace {

QList<LoggedMessage>* activeMessages = nullptr;

} // namespace

LogCapture::LogCapture() {
    Q_ASSERT(!activeMessages);
    activeMessages = &m_messages;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture() {
    // Messages logged from here on go to the earlier handler again.
    qInstallMessageHandler(m_previous);
    activeMessages = nullptr;
}

QStringList LogCapture::warnings(const QString& category) const {
    QStringList texts;
    for (const LoggedMessage& message : m_messages) {
        if (message.type == QtWarningMsg && message.category == category)
            texts << message.text;
    }
    return texts;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (activeMessages)
        activeMessages->append({type, QString::fromUtf8(context.category), text});
}

} // namespace zanthor::test
