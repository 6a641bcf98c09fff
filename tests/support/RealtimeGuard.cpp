/*
 * Replaces the global allocation operators and, except under ThreadSanitizer, stands in front of
 * pthread_mutex_lock, so that both feed counters kept per thread. The counters move only while the
 * thread's armed flag is set and are never reset: a guard notes their values when it starts and
 * reports the difference. Guards on one thread may nest, as each puts back the flag it found, as
 * long as they end in reverse order.
 */
#include "support/RealtimeGuard.h"

#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define TORVA_TEST_TSAN 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define TORVA_TEST_TSAN 1
#endif

namespace
{
// Plain thread-locals of trivial type: reading them never allocates.
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t lockCount = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++allocationCount;

    // malloc may answer a zero size with null, which would be taken for exhausted memory below.
    if (size == 0)
        size = 1;

    if (void* p = std::malloc (size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++allocationCount;

    const auto align = static_cast<std::size_t> (alignment);
    // The size goes up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 become
    // 163 / 64 * 64 = 128, and 0 bytes become 64.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;

    if (void* p = std::aligned_alloc (align, rounded))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Memory from malloc and from aligned_alloc both goes back through free, so every form of delete
// can share it. Releases are not counted.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#if ! TORVA_TEST_TSAN
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // Looked up without a function-local static: its guard could itself lock.
    using LockFunction = int (*) (pthread_mutex_t*);
    static LockFunction next = nullptr;

    // RTLD_NEXT finds the definition after this one; a plain call by name would come straight back
    // here.
    if (next == nullptr)
        next = reinterpret_cast<LockFunction> (::dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (armed)
        ++lockCount;

    return next (mutex);
}
#endif

namespace torva::test
{
RealtimeGuard::RealtimeGuard() noexcept
    : allocationsAtStart (allocationCount), locksAtStart (lockCount), wasArmed (armed)
{
    armed = true;
}

RealtimeGuard::~RealtimeGuard() noexcept
{
    armed = wasArmed;
}

// With two allocations before an inner guard starts and one after, the inner reports 1 and the
// outer 3. Ask on the guard's own thread, as the counters belong to the calling thread.
std::size_t RealtimeGuard::allocations() const noexcept { return allocationCount - allocationsAtStart; }
std::size_t RealtimeGuard::locks() const noexcept { return lockCount - locksAtStart; }

bool RealtimeGuard::locksAreCounted() noexcept
{
#if TORVA_TEST_TSAN
    return false;
#else
    return true;
#endif
}
} // namespace torva::test
