#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>

namespace
{
// Plain integers with constant initialisation: touching them never allocates.
thread_local std::int64_t allocationCount = 0;
thread_local std::int64_t freeCount = 0;

inline void noteAllocation() noexcept { ++allocationCount; }
inline void noteFree (const volatile void* p) noexcept
{
    if (p != nullptr)
        ++freeCount;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BREVANT_COUNT_WITH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define BREVANT_COUNT_WITH_SANITIZER_HOOKS 1
 #endif
#endif

#if BREVANT_COUNT_WITH_SANITIZER_HOOKS

// The sanitizer owns malloc and operator new; it calls these hooks for every
// allocation it serves, whichever function asked for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
void onMalloc (const volatile void*, std::size_t) { noteAllocation(); }
void onFree (const volatile void* p) { noteFree (p); }

[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
} // namespace

#else

// Without a sanitizer, the test binary itself provides the malloc family and
// forwards to glibc's allocator. Symbols defined in the executable take
// precedence over the C library's for every caller (libstdc++'s operator new
// included), so one allocator serves everything and every call is seen here.
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);

void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size) noexcept
{
    noteAllocation();
    if (size == 0)
        noteFree (p);
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    noteAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM

    *result = p;
    return 0;
}
}

#endif

std::int64_t AllocationCounter::allocationsOnThisThread() noexcept { return allocationCount; }
std::int64_t AllocationCounter::freesOnThisThread() noexcept { return freeCount; }

AllocationCounter::Scope::Scope() noexcept
    : startAllocations (allocationCount), startFrees (freeCount)
{
}

std::int64_t AllocationCounter::Scope::count() const noexcept { return allocationCount - startAllocations; }
std::int64_t AllocationCounter::Scope::frees() const noexcept { return freeCount - startFrees; }
