#pragma once

#include <QString>

// A link as ASCII for a QR code: every byte of its UTF-8 form outside printable ASCII, blanks included,
// percent-encoded; escapes already in it stay as they are, so the code opens the address the link names.
QString percentEncodedLink(const QString& link);
