#pragma once

#include "base/records/record.h"

// One bill photo of an order and the staff's note on it.
struct ImageNoteLocal {
    QString note;
    QString path;

    static constexpr const char* kName = "ImageNoteLocal";
    static constexpr auto fields() {
        return std::tuple{field("note", &ImageNoteLocal::note), field("path", &ImageNoteLocal::path)};
    }
    bool operator==(const ImageNoteLocal&) const = default;
};
ZANTHOR_RECORD_HASH(ImageNoteLocal)

// The bill photos of one order. Its order key is camelCase.
struct ImageOrderLocal {
    qint64 orderId = -1;
    QList<ImageNoteLocal> images;

    static constexpr const char* kName = "ImageOrderLocal";
    static constexpr auto fields() {
        return std::tuple{field("orderId", &ImageOrderLocal::orderId).required(),
                          field("images", &ImageOrderLocal::images)};
    }
    bool operator==(const ImageOrderLocal&) const = default;
};
ZANTHOR_RECORD_HASH(ImageOrderLocal)
