#pragma once
// The monitoring client's outgoing messages, between the threads that make
// them (the GUI thread, the result-image thread) and the reactor's worker
// thread that writes them to the relay. Putting a message in never waits for
// the network: the queue is bounded, and when it is full the oldest result
// picture report makes room (without any: a new picture is dropped, any other
// message pushes out the oldest), and the loss is counted. The worker takes messages out only while the connection
// keeps up, so a slow or dead relay costs at most the queue's memory.
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

class ReportQueue {
public:
    struct Message {
        QString path;
        QJsonObject body;
        bool picture = false; // a result picture report: the first to go when full
    };

    explicit ReportQueue(int capacity = 256);

    // Appends a message; never blocks on the network. Wakes the worker.
    void push(const Message& m);
    // Takes the oldest message; false when there is none.
    bool take(Message& m);
    int size() const;
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);
    void clear();

    // Messages dropped because the queue was full, pictures and all.
    quint64 droppedPictures() const;
    quint64 droppedTotal() const;

    // Called (under the queue's lock, from the pushing thread) after each push
    // while set; the worker sets it when it starts and clears it before it ends.
    void setWaker(std::function<void()> waker);

private:
    void makeRoom();
    void logDrop(const QString& path);

    mutable QMutex m_lock;
    std::deque<Message> m_items;
    int m_capacity;
    quint64 m_droppedPictures = 0;
    quint64 m_droppedTotal = 0;
    std::function<void()> m_waker;
};
