#pragma once

#include <QObject>

// Tells views that the language of the message catalogue changed, so they read their texts again.
class LanguageNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void languageChanged();
};
