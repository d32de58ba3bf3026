// A bounded lock-free queue of MIDI messages that threads other than the audio thread (the
// panel's keys, a host that moved its audio thread) hand to the audio thread, which drains it at
// the start of its next block. Any number of producers, one consumer; nobody ever waits.
#pragma once

#include <atomic>
#include <cstdint>

namespace drubel {

struct QueuedMidi {
    int32_t deltaFrames = 0;
    unsigned char data[3] = {};
};

class EventQueue {
public:
    static constexpr uint32_t kCapacity = 1024;  // a power of two

    EventQueue() {
        for (uint32_t i = 0; i < kCapacity; ++i) cells[i].sequence.store(i);
    }
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Any thread. False when the queue is full: the message is dropped.
    bool push(const QueuedMidi& message) {
        uint32_t position = head.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells[position & kMask];
            const uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<int32_t>(sequence - position);
            if (lag == 0) {
                if (head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    cell.message = message;
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lag < 0) {
                return false;
            } else {
                position = head.load(std::memory_order_relaxed);
            }
        }
    }

    // The audio thread only. False when nothing (more) is ready; a message whose producer is
    // still writing it waits for the next call.
    bool pop(QueuedMidi& message) {
        Cell& cell = cells[tail & kMask];
        const uint32_t sequence = cell.sequence.load(std::memory_order_acquire);
        if (static_cast<int32_t>(sequence - (tail + 1)) < 0) return false;
        message = cell.message;
        cell.sequence.store(tail + kCapacity, std::memory_order_release);
        ++tail;
        return true;
    }

private:
    static constexpr uint32_t kMask = kCapacity - 1;

    // The sequence number says whose turn a cell is: equal to a producer's position when free
    // for it, one more when written and ready for the consumer.
    struct Cell {
        std::atomic<uint32_t> sequence{0};
        QueuedMidi message;
    };

    Cell cells[kCapacity];
    alignas(64) std::atomic<uint32_t> head{0};
    alignas(64) uint32_t tail = 0;
};

}  // namespace drubel
