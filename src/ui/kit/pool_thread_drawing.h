#pragma once

#include <functional>

// Qt's raster engine hands each larger antialiased fill of a UI-thread painter to the global thread pool and waits
// for it, which costs far more than the fill itself for the shapes of a view; a painter on a pool thread fills
// them itself. Runs `draw` on a thread of the global pool and waits for it, or runs it here when no pool thread
// is free. The calling thread waits meanwhile, so `draw` may use what that thread owns, but nothing that belongs
// to a thread (a widget, a timer) and no pixmap it makes there: it draws images made beforehand.
void drawOnPoolThread(const std::function<void()>& draw);

// Whether this is the interface thread, the only one where a pixmap may be made and kept (elsewhere it is null on a
// platform without threaded pixmaps); off it, logs that `what` was asked for there.
bool onInterfaceThread(const char* what);
