// The replaced global new and delete: counted, aligned when asked, never null from the throwing
// forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "core/allocator_hooks.h"
#include "core/memory.h"
#include "core/memory_counters.h"

namespace Vorn {
namespace {

struct Delta {
    uint64_t allocations;
    uint64_t frees;
    uint64_t bytesAllocated;
    uint64_t bytesFreed;
};

// Keeps the compiler from eliding a new/delete pair whose block is never used.
void* Escape(void* block)
{
    // Naming the pointer as an input and memory as clobbered makes the compiler assume the block
    // is read and written here.
    asm volatile("" : : "g"(block) : "memory");
    return block;
}

// Runs allocate, then release, and reports what the process counters saw in between.
template <typename Allocate, typename Release>
Delta Measure(Allocate allocate, Release release)
{
    const MemoryCounterValues before = ReadMemoryCounters();
    // The first callback has to make exactly one counted block and the second has to free that
    // same block in the matching form; another allocation between the two readings would spoil the
    // counts.
    void* block = Escape(allocate());
    release(block);
    const MemoryCounterValues after = ReadMemoryCounters();
    return Delta{after.allocations - before.allocations, after.frees - before.frees,
                 after.bytesAllocated - before.bytesAllocated, after.bytesFreed - before.bytesFreed};
}

void ExpectOneCountedBlock(const Delta& delta)
{
    EXPECT_EQ(delta.allocations, 1u);
    EXPECT_EQ(delta.frees, 1u);
    EXPECT_GT(delta.bytesAllocated, 0u);
    // The freed bytes must match the allocated ones, but neither is compared with the size
    // requested, so the counters may report a rounded-up block.
    EXPECT_EQ(delta.bytesFreed, delta.bytesAllocated);
}

TEST(GlobalNewDeleteTest, EveryUnalignedFormIsCounted)
{
    ExpectOneCountedBlock(
        Measure([] { return static_cast<void*>(new int(7)); }, [](void* block) { delete static_cast<int*>(block); }));
    ExpectOneCountedBlock(Measure([] { return static_cast<void*>(new char[300]); },
                                  [](void* block) { delete[] static_cast<char*>(block); }));
    ExpectOneCountedBlock(Measure([] { return ::operator new(40, std::nothrow); },
                                  [](void* block) { ::operator delete(block, std::nothrow); }));
    ExpectOneCountedBlock(Measure([] { return ::operator new[](40, std::nothrow); },
                                  [](void* block) { ::operator delete[](block, std::nothrow); }));
    ExpectOneCountedBlock(
        Measure([] { return ::operator new(40); }, [](void* block) { ::operator delete (block, size_t{40}); }));
    ExpectOneCountedBlock(
        Measure([] { return ::operator new[](40); }, [](void* block) { ::operator delete[](block, size_t{40}); }));
}

// An alignment of 128 exceeds the default of new on common platforms, so new-expressions choose
// the overloads taking std::align_val_t. The 200 bytes are padded to a sizeof of 256, which puts
// the array elements 256 bytes apart.
struct alignas(128) OverAligned {
    unsigned char bytes[200];
};

TEST(GlobalNewDeleteTest, OverAlignedObjectsAreAlignedAndCounted)
{
    const Delta single = Measure(
        [] {
            auto* object = new OverAligned;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(OverAligned), 0u);
            std::memset(object->bytes, 0xAB, sizeof(object->bytes));
            return static_cast<void*>(object);
        },
        [](void* block) { delete static_cast<OverAligned*>(block); });
    ExpectOneCountedBlock(single);

    const Delta array = Measure(
        [] {
            auto* objects = new OverAligned[3];
            for (int index = 0; index < 3; ++index) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(&objects[index]) % alignof(OverAligned), 0u);
                std::memset(objects[index].bytes, index, sizeof(objects[index].bytes));
            }
            return static_cast<void*>(objects);
        },
        [](void* block) { delete[] static_cast<OverAligned*>(block); });
    ExpectOneCountedBlock(array);
}

TEST(GlobalNewDeleteTest, EveryAlignedFormHonoursTheAlignment)
{
    for (size_t alignment : {size_t{1}, size_t{8}, size_t{32}, size_t{64}, size_t{256}, size_t{4096}}) {
        SCOPED_TRACE(alignment);
        const auto align = static_cast<std::align_val_t>(alignment);
        // Writing 100 bytes touches the whole requested block, and returning the pointer lets the
        // check sit inside the allocate step of Measure.
        const auto check = [alignment](void* block) {
            EXPECT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u);
            std::memset(block, 0x5A, 100);
            return block;
        };
        ExpectOneCountedBlock(Measure([&] { return check(::operator new(100, align)); },
                                      [&](void* block) { ::operator delete(block, align); }));
        ExpectOneCountedBlock(Measure([&] { return check(::operator new[](100, align)); },
                                      [&](void* block) { ::operator delete[](block, align); }));
        ExpectOneCountedBlock(Measure([&] { return check(::operator new(100, align, std::nothrow)); },
                                      [&](void* block) { ::operator delete(block, align, std::nothrow); }));
        ExpectOneCountedBlock(Measure([&] { return check(::operator new[](100, align, std::nothrow)); },
                                      [&](void* block) { ::operator delete[](block, align, std::nothrow); }));
        ExpectOneCountedBlock(Measure([&] { return check(::operator new(100, align)); },
                                      [&](void* block) { ::operator delete (block, size_t{100}, align); }));
        ExpectOneCountedBlock(Measure([&] { return check(::operator new[](100, align)); },
                                      [&](void* block) { ::operator delete[](block, size_t{100}, align); }));
    }
}

TEST(GlobalNewDeleteTest, ZeroSizedRequestsGiveDistinctBlocks)
{
    void* first = ::operator new(0);
    // Both blocks are still held when compared, since a freed one could have its address reused by
    // the next request.
    void* second = ::operator new(0);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(first, second);
    ::operator delete(first);
    ::operator delete(second);
}

TEST(GlobalNewDeleteTest, DeletingNullCountsNothing)
{
    const MemoryCounterValues before = ReadMemoryCounters();
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete (nullptr, std::align_val_t{64});
    const MemoryCounterValues after = ReadMemoryCounters();
    EXPECT_EQ(after.frees, before.frees);
}

// An alloc hook that refuses everything; the other hooks stay the counting ones.
void* RefusingAlloc(size_t, void*)
{
    // Null from the hook is the signal of failure that operator new must turn into a throw or a
    // null result.
    return nullptr;
}

// Swaps the alloc hook for the object's lifetime, so other code that allocates through the hooks
// meanwhile is refused as well.
class RefusingHooks {
public:
    // The current hooks have to be saved before they are replaced; the user pointer is passed on
    // unchanged because the kept hooks may rely on it.
    RefusingHooks() : saved_(GetAllocatorHooks())
    {
        SetAllocatorHooks(&RefusingAlloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
    }
    ~RefusingHooks() { Restore(); }
    // May run twice, once from the new-handler and again from the destructor; setting the same
    // saved hooks again changes nothing.
    void Restore()
    {
        SetAllocatorHooks(saved_.alloc, saved_.free, saved_.realloc, saved_.strdup, saved_.msize, saved_.user);
    }

private:
    AllocatorHooks saved_;
};

TEST(GlobalNewDeleteTest, RefusedAllocationThrowsOrGivesNullByForm)
{
    bool plainThrew = false;
    bool arrayThrew = false;
    bool alignedThrew = false;
    // A non-null start value makes sure that the null seen later came from operator new.
    void* nothrowBlock = reinterpret_cast<void*>(1);
    void* nothrowArray = reinterpret_cast<void*>(1);
    void* nothrowAligned = reinterpret_cast<void*>(1);
    {
        // Results go into locals and are checked after the scope, because a failing expectation
        // may itself allocate while the hook refuses.
        RefusingHooks refusing;
        try {
            ::operator delete(::operator new(16));
        } catch (const std::bad_alloc&) {
            plainThrew = true;
        }
        try {
            ::operator delete[](::operator new[](16));
        } catch (const std::bad_alloc&) {
            arrayThrew = true;
        }
        try {
            ::operator delete (::operator new (16, std::align_val_t{64}), std::align_val_t{64});
        } catch (const std::bad_alloc&) {
            alignedThrew = true;
        }
        nothrowBlock = ::operator new(16, std::nothrow);
        nothrowArray = ::operator new[](16, std::nothrow);
        nothrowAligned = ::operator new (16, std::align_val_t{64}, std::nothrow);
    }
    EXPECT_TRUE(plainThrew);
    EXPECT_TRUE(arrayThrew);
    EXPECT_TRUE(alignedThrew);
    EXPECT_EQ(nothrowBlock, nullptr);
    EXPECT_EQ(nothrowArray, nullptr);
    EXPECT_EQ(nothrowAligned, nullptr);
}

// A new-handler that frees the way for the retry, as the standard's loop expects.
RefusingHooks* activeRefusal = nullptr;
// A new-handler takes no arguments, so the handler finds the guard and leaves its count through
// globals.
int handlerCalls = 0;
void RestoringHandler()
{
    ++handlerCalls;
    // operator new calls the handler and tries again while allocation fails, so a handler that
    // changed nothing would be called without end.
    activeRefusal->Restore();
}

TEST(GlobalNewDeleteTest, NewRetriesThroughTheNewHandler)
{
    handlerCalls = 0;
    void* block = nullptr;
    {
        RefusingHooks refusing;
        // The pointer must be set before the allocation, as the handler dereferences it, and is
        // cleared before the guard it points to goes out of scope.
        activeRefusal = &refusing;
        const std::new_handler previous = std::set_new_handler(&RestoringHandler);
        // The first attempt is refused, the handler runs once and restores the hooks, and the
        // second attempt succeeds: hence a count of 1.
        block = ::operator new(32);
        std::set_new_handler(previous);
        activeRefusal = nullptr;
    }
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(handlerCalls, 1);
    ::operator delete(block);
}

TEST(GlobalNewDeleteTest, InvalidAlignmentFails)
{
    // An alignment of 48 is not a power of two, so the request is invalid even with memory
    // available; the nothrow form gives null and the plain form throws.
    void* block = ::operator new (16, std::align_val_t{48}, std::nothrow);
    EXPECT_EQ(block, nullptr);
    EXPECT_THROW((void)::operator new (16, std::align_val_t{48}), std::bad_alloc);
}

}  // namespace
}  // namespace Vorn
