#pragma once
// A few threads that do the socket server's storage work, so that a slow query never holds up
// the threads that read and write the connections. Each worker has its own GameServices (and so
// its own database connection); a job runs on whichever worker is free and posts its answer
// back to the connection itself.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "socket/game_services.h"

namespace server {

class StorageWorkers {
public:
    using Job = std::function<void(GameServices&)>;

    StorageWorkers(const GameServicesFactory& factory, int count);
    ~StorageWorkers();
    StorageWorkers(const StorageWorkers&) = delete;
    StorageWorkers& operator=(const StorageWorkers&) = delete;

    void post(Job job);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run(GameServices& services);

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<GameServices>> services_;
    std::vector<std::thread> threads_;
};

}  // namespace server
