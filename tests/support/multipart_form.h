#pragma once

#include "support/fake_backend.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zanthor::test {

// One part of a multipart form body as the back end reads it.
struct FormPart {
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray body;
};

// The parts of a "multipart/form-data" request, in order; an empty list when it is none.
QList<FormPart> formParts(const RecordedRequest& request);

// The name of each part, in order.
QStringList partNames(const QList<FormPart>& parts);

} // namespace zanthor::test
