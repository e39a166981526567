#pragma once
// RAII owners for operating-system handles. The header stays free of
// <windows.h>: a handle is held as an opaque pointer, and each kind's close
// call lives in handles.cpp.
#include <utility>

namespace kestrine::platform {

template <typename Tag>
class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(void* handle) : handle_(handle) {}
    ~OwnedHandle() { reset(); }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    void* get() const { return handle_; }
    bool valid() const { return handle_ != nullptr && handle_ != Tag::Invalid(); }
    explicit operator bool() const { return valid(); }
    void* release() { return std::exchange(handle_, nullptr); }
    void reset(void* handle = nullptr) {
        if (valid()) Tag::Close(handle_);
        handle_ = handle;
    }

private:
    void* handle_ = nullptr;
};

// A kernel object (file, process, snapshot): CloseHandle. Both null and
// INVALID_HANDLE_VALUE mean "no handle".
struct KernelHandleTag {
    static void Close(void* handle);
    static void* Invalid() { return reinterpret_cast<void*>(static_cast<long long>(-1)); }
};
// A FindFirstFile listing: FindClose.
struct FindHandleTag {
    static void Close(void* handle);
    static void* Invalid() { return reinterpret_cast<void*>(static_cast<long long>(-1)); }
};
// Memory from LocalAlloc: LocalFree.
struct LocalMemoryTag {
    static void Close(void* memory);
    static void* Invalid() { return nullptr; }
};

// CNG objects: an algorithm provider, a key, a hash.
struct CngAlgorithmTag {
    static void Close(void* handle);
    static void* Invalid() { return nullptr; }
};
struct CngKeyTag {
    static void Close(void* handle);
    static void* Invalid() { return nullptr; }
};
struct CngHashTag {
    static void Close(void* handle);
    static void* Invalid() { return nullptr; }
};

using KernelHandle = OwnedHandle<KernelHandleTag>;
using FindHandle = OwnedHandle<FindHandleTag>;
using LocalMemory = OwnedHandle<LocalMemoryTag>;
using CngAlgorithm = OwnedHandle<CngAlgorithmTag>;
using CngKey = OwnedHandle<CngKeyTag>;
using CngHash = OwnedHandle<CngHashTag>;

}  // namespace kestrine::platform
