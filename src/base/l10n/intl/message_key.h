#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One enumerator per message key, in the order of messages.def.
enum class MessageKey : std::uint16_t {
#define MSG(key) key,
#define MSG1(key, a) key,
#define MSG2(key, a, b) key,
#define MSG3(key, a, b, c) key,
#include "base/l10n/messages.def"
};

inline constexpr std::size_t kMessageCount = 0
#define MSG(key) +1
#define MSG1(key, a) +1
#define MSG2(key, a, b) +1
#define MSG3(key, a, b, c) +1
#include "base/l10n/messages.def"
    ;

// How many text arguments each key's message takes.
inline constexpr std::array<std::uint8_t, kMessageCount> kMessageArity = {
#define MSG(key) 0,
#define MSG1(key, a) 1,
#define MSG2(key, a, b) 2,
#define MSG3(key, a, b, c) 3,
#include "base/l10n/messages.def"
};

inline constexpr std::array<std::string_view, kMessageCount> kMessageKeyNames = {
#define MSG(key) #key,
#define MSG1(key, a) #key,
#define MSG2(key, a, b) #key,
#define MSG3(key, a, b, c) #key,
#include "base/l10n/messages.def"
};

constexpr std::size_t messageIndex(MessageKey key) {
    return static_cast<std::size_t>(key);
}
constexpr int messageArity(MessageKey key) {
    return kMessageArity[messageIndex(key)];
}
constexpr std::string_view messageKeyName(MessageKey key) {
    return kMessageKeyNames[messageIndex(key)];
}
