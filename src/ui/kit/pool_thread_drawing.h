#pragma once

#include <functional>

// Qt's raster engine hands each larger antialiased fill of a UI-thread painter to the global thread pool and waits
// for it, which costs far more than the fill itself for the shapes of a view; a painter on a pool thread fills
// them itself. Runs `draw` on a thread of the global pool and waits for it, or runs it here when no pool thread
// is free. The calling thread waits meanwhile, so `draw` may use what that thread owns, but nothing that belongs
// to a thread (a widget, a timer).
void drawOnPoolThread(const std::function<void()>& draw);
