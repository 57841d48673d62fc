/*
 * Creates the one-thread pool whose worker thread never expires.
 */
#include "orderedpool.h"

#include <QThreadPool>

namespace OrderedPool {

QThreadPool* make()
{
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    // A timeout of -1 keeps the idle thread alive for good.
    pool->setExpiryTimeout(-1);
    return pool;
}

} // namespace OrderedPool
