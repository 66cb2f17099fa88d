#pragma once

#include "models/error_log_model.h"

// Firestore and the hand-off of error records to the report service.
class FirestoreService {
public:
    // Starts sending the record as a report and returns at once; never fails.
    static void pushErrorLogs(ErrorLogModel record);
};
