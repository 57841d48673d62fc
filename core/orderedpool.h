#pragma once
// A pool of one thread that never ends while the process runs: what is
// started on it runs one task after another, in the order started. For
// writers that take work off the GUI thread and must keep its order.
class QThreadPool;

namespace OrderedPool {

// A new pool of that kind, never deleted.
QThreadPool* make();

} // namespace OrderedPool
