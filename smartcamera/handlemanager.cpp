/*
 * Gives each open camera a positive handle and keeps the map from handle to camera that every
 * lookup and delete goes through.
 */
#include "handlemanager.h"

#include "zorcamera.h"

#include <climits>

HandleManager* HandleManager::instance = nullptr;
int HandleManager::handle = 0;

HandleManager::HandleManager(QObject* parent) : QObject(parent)
{
    handle = 0;
}

HandleManager* HandleManager::get()
{
    if (!instance)
        instance = new HandleManager(nullptr);
    return instance;
}

int HandleManager::addHandle(ZorCamera* camera, int& out)
{
    do {
        // After INT_MAX the next try is 1, and handles still in the map are passed over; from a
        // counter at 0 the first handle is 1.
        handle = handle == INT_MAX ? 1 : handle + 1;
    } while (cameras.contains(handle));
    cameras.insert(handle, camera);
    out = handle;
    return 0;
}

ZorCamera* HandleManager::getCamera(int h) const
{
    return cameras.value(h, nullptr);
}

int HandleManager::getCamera(ZorCamera*, int h) const
{
    return cameras.contains(h) ? 0 : -1;
}

int HandleManager::deleteHandle(int& h)
{
    auto it = cameras.find(h);
    // An unknown handle gives -1 and leaves h as it was.
    if (it == cameras.end())
        return -1;
    ZorCamera* camera = it.value();
    cameras.erase(it); // first: the handle is unusable while the camera ends
    if (camera)
        camera->dispose();
    h = -1;
    return 0;
}

int HandleManager::deleteHandle(ZorCamera*, int& h)
{
    return deleteHandle(h);
}
