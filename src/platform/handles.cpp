/*
 * Gives each tag the system call that ends its kind of handle; OwnedHandle::reset makes the call
 * only after valid() has ruled out null and the tag's Invalid value.
 */
#include "platform/handles.h"

#include <windows.h>

#include <bcrypt.h>

namespace kestrine::platform {

void KernelHandleTag::Close(void* handle) { ::CloseHandle(handle); }
void FindHandleTag::Close(void* handle) { ::FindClose(handle); }
void LocalMemoryTag::Close(void* memory) { ::LocalFree(memory); }
void CngAlgorithmTag::Close(void* handle) { ::BCryptCloseAlgorithmProvider(handle, 0); }
void CngKeyTag::Close(void* handle) { ::BCryptDestroyKey(handle); }
void CngHashTag::Close(void* handle) { ::BCryptDestroyHash(handle); }

}  // namespace kestrine::platform
