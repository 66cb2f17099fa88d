#pragma once

#include "base/l10n/intl/message_lookup.h"

// The four message tables, each built on its first use and kept until the process ends.
const MessageLookup& messagesEn();
const MessageLookup& messagesJa();
const MessageLookup& messagesVi();
const MessageLookup& messagesZh();
