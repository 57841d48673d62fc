#pragma once
// The open smart cameras by handle. Handles start at 1 and are not issued
// again while the counter has not wrapped.
#include <QMap>
#include <QObject>

class ZorCamera;

class HandleManager : public QObject {
    Q_OBJECT
public:
    explicit HandleManager(QObject* parent = nullptr);
    // The one manager, made on first use; never destroyed.
    static HandleManager* get();

    int addHandle(ZorCamera* camera, int& handle);
    ZorCamera* getCamera(int handle) const;
    int getCamera(ZorCamera* unused, int handle) const;
    // Forgets the handle and gives the camera up (at once, or when a request
    // of it still waiting on the stack returns); the handle variable becomes -1.
    int deleteHandle(int& handle);
    int deleteHandle(ZorCamera* unused, int& handle);

    QMap<int, ZorCamera*> cameras;
    static HandleManager* instance;
    static int handle;
};
