/*
 * Runs posted jobs on a fixed set of threads that share one queue, each thread lending its own
 * GameServices to the jobs it takes. Stopping refuses new jobs, drains the queue and joins the
 * threads.
 */
#include "socket/storage_workers.h"

namespace server {

StorageWorkers::StorageWorkers(const GameServicesFactory& factory, int count)
{
    // Every services_ element exists before a thread starts, since a later push_back could move
    // the elements the threads hold by reference.
    for (int i = 0; i < count; ++i) services_.push_back(factory());
    for (auto& services : services_) threads_.emplace_back([this, &services] { run(*services); });
}

StorageWorkers::~StorageWorkers() { stop(); }

void StorageWorkers::post(Job job)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void StorageWorkers::stop()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void StorageWorkers::run(GameServices& services)
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping alone does not end a worker; it leaves once the queue is empty.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job(services);
    }
}

}  // namespace server
