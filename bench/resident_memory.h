#pragma once

#include <fstream>

#include <malloc.h>
#include <unistd.h>

// Resident memory after giving freed heap back to the system, so the figure holds only what is in use.
inline double residentMegabytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
