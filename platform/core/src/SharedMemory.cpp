/*
 * Creates, attaches and detaches a private shared memory segment that only this user may open.
 */
#include "platform/SharedMemory.h"

#include <sys/ipc.h>
#include <sys/shm.h>

std::unique_ptr<TSharedMemory> TSharedMemory::Map(std::size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    // Marked before the check, so that a failed attach leaves no segment behind.
    shmctl(id, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) return nullptr;
    return std::unique_ptr<TSharedMemory>(new TSharedMemory(id, static_cast<std::uint8_t*>(address), bytes));
}

TSharedMemory::~TSharedMemory() { shmdt(address_); }
