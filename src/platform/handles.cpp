#include "platform/handles.h"

#include <windows.h>

namespace kestrine::platform {

void KernelHandleTag::Close(void* handle) { ::CloseHandle(handle); }
void FindHandleTag::Close(void* handle) { ::FindClose(handle); }
void LocalMemoryTag::Close(void* memory) { ::LocalFree(memory); }

}  // namespace kestrine::platform
