#pragma once

#include "models/responses/login_response.h"

namespace zanthor::test {

class FakeBackend;

// The path of the chat server of the sample restaurant on the fake back end.
inline constexpr const char* kSampleChatPath = "/chat";

// Routes every back-end call of the orders, menu and log-in to the sample restaurant "Phở Hà Nội"
// (fixtures under restaurant/): tables, open orders, waiters, printers, menu, lines, bill, invoice,
// online orders, guests and chat. Later routes of the same path replace these.
void serveSampleRestaurant(FakeBackend& backend);

// The stored login of the sample restaurant, its chat server pointed at the fake back end.
LoginResponse sampleLogin(const FakeBackend& backend);

} // namespace zanthor::test
