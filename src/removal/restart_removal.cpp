/*
 * Hands the deletion request to the platform layer and keeps only success or failure.
 */
#include "removal/restart_removal.h"

#include "platform/files.h"

namespace kestrine {

bool MarkForRemovalAtRestart(const std::wstring& path) { return platform::MarkForDeletionAtRestart(path).ok; }

}  // namespace kestrine
