#pragma once

#include <QString>

// The host, or host and port, of a server address such as "http://10.0.0.5:8000/api"; without an
// argument, of the stored one. An address without "://" is given back whole.
class IPConfigHelper {
public:
    static QString getIP();
    static QString getIPWithPort();
    // "10.0.0.5": the text after "://" up to the first ":" or, without one, up to the first "/" or the end.
    static QString getIP(const QString& apiUrl);
    // "10.0.0.5:8000": the text after "://" up to the first "/"; the whole address when no "/" follows.
    static QString getIPWithPort(const QString& apiUrl);
};
