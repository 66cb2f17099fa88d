#pragma once

// How a failed call ended for the back end, which decides what may follow it.
enum class CallOutcome {
    // The request never left: the server did not answer the ping, the connection was refused, the name was
    // not found, or the connection closed before the request was written. Sending it again is safe.
    notSent,
    // The back end answered with an error. It did not carry the request out.
    refused,
    // The request was written but no complete reply came: the connection closed or reset after writing, the
    // time limit passed, the reply could not be read, or a 5xx without the back end's own message answered a
    // request that changes data. The back end may have carried it out: read its state before offering the
    // action again.
    unknown,
};
