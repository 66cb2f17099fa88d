#pragma once

// How a failed call ended for the back end, which decides what may follow it.
enum class CallOutcome {
    // The request never left: the server did not answer the ping, the connection was refused, the name was
    // not found, or the connection closed before the request was written. Sending it again is safe.
    notSent,
    // The back end answered with an error. It did not carry the request out.
    refused,
    // Turned down on the device before anything was sent, by a rule of the order (the guest has paid it): nothing
    // failed, the person is told why.
    declined,
    // The back end refused the request's login (status 401): it did not carry the request out, and the login
    // has expired (or, for a login itself, its credentials were refused).
    loginExpired,
    // The request was written but no complete reply came: the connection closed or reset after writing, the
    // time limit passed, the reply could not be read, or a 5xx answered a request that changes data (its own
    // message says nothing of what was done). The back end may have carried it out: read its state before offering the
    // action again.
    unknown,
};
