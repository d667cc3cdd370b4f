// The event queue: one FIFO per runtime thread, filled by native input and by
// PostAppEvent, emptied by AppEvent. Loops nest; the innermost one takes
// every event of its thread.
#pragma once

#include <memory>

#include "Kv.h"
#include "core/Value.h"

namespace rt {

class XbpWindow;
using PartRef = std::shared_ptr<XbpWindow>;

// Waits for the calling thread's next event. nTimeout in hundredths of a
// second, 0 waits for ever; a timeout answers 0 with NIL parameters and target.
int AppEvent(Value& mp1, Value& mp2, PartRef& target, int nTimeout = 0);

// Queues an event for `target`'s thread. Without a target the event goes to
// the desktop on the GUI thread: it ends the innermost loop and closes nothing.
void PostAppEvent(int nEvent, const Value& mp1 = {}, const Value& mp2 = {}, const PartRef& target = nullptr);

// The event that thread `threadId` (0: the calling thread) took last, without
// taking anything. Safe to call from any thread.
int LastAppEvent(Value& mp1, Value& mp2, PartRef& target, int threadId = 0);

// The runtime's number of the calling thread; the GUI thread is 1.
int ThreadID();

// Suspends the calling thread n hundredths of a second; nothing is processed meanwhile.
void Sleep(int hundredths);
// Every Sleep lasts its time times the scale (1 unless set): tests run long
// waits faster and still measure them. Safe from any thread.
void SetTimeScale(double scale);
double TimeScale();

// Ends the process and all its threads at once.
[[noreturn]] void QUIT();

// Events taken per thread so far. A watcher that reads the count, then
// LastAppEvent, knows the count moves on with any event taken after that.
long long EventsTaken(int threadId = 0);

}  // namespace rt
