#pragma once
// Files: existence, whole-file reads and writes, attributes, deletion.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/errors.h"

namespace kestrine::platform {

// True when a file (not a folder) is at exactly this path, whatever its
// read-only, hidden, system or archive attributes.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// The fresh check after a deletion: true only when nothing is found at the
// path. A path that is there but cannot be looked at is not gone.
bool PathIsGone(const std::wstring& path);
// The length in bytes of the file at the path, or nothing when no file (a
// folder does not count) is there or its attributes cannot be read.
std::optional<std::uint64_t> FileLength(const std::wstring& path);

struct FileBytes {
    Win32Result result;
    std::string bytes;
};
// The whole content of a file, in one read.
FileBytes ReadWholeFile(const std::wstring& path);

// Writes the bytes at the end of the file (created when missing). Either all
// bytes are written or the file is put back to its old length.
Win32Result AppendToFile(const std::wstring& path, const std::string& bytes);
// The same, but only to a file that is really there under its own name: one
// opened without following a reparse point, that is none, has one link
// only, and that the system resolves to the name asked. Anything else fails
// with ERROR_CANT_ACCESS_FILE and gets no byte (a file made only to be
// refused is deleted again), so a name planted as a link to another file
// cannot have that file written.
Win32Result AppendToPlainFile(const std::wstring& path, const std::string& bytes);
// Replaces the file's content with the bytes (created when missing).
Win32Result WriteWholeFile(const std::wstring& path, const std::string& bytes);
// The same, for a copy something is removed after: the bytes are flushed to
// the disk (FlushFileBuffers) and the file's length is read back through the
// same handle before the call succeeds. On any failure the file is removed.
Win32Result WriteDurableFile(const std::wstring& path, const std::string& bytes);
// Replaces the file with the bytes in one step: they go to tempPath (same
// folder), are flushed to disk, and the temporary file is then moved over
// the old one with write-through. On any failure the old file is untouched
// and the temporary file is removed.
Win32Result ReplaceFileContent(const std::wstring& path, const std::wstring& tempPath, const std::string& bytes);

// Writes the bytes into a new file at the path; fails (ERROR_FILE_EXISTS)
// rather than touch a file already there. A part-written file is removed.
Win32Result WriteNewFile(const std::wstring& path, const std::string& bytes);

Win32Result DeleteFilePath(const std::wstring& path);
// Gives the file the new path on the same volume, replacing a file there;
// returns once the move is on the disk.
Win32Result RenameFile(const std::wstring& from, const std::wstring& to);
// One new folder; its parent must exist.
Win32Result MakeFolder(const std::wstring& path);
// Asks the system to delete the file when it next starts, for a file that
// is held open now.
Win32Result MarkForDeletionAtRestart(const std::wstring& path);
Win32Result SetNormalAttributes(const std::wstring& path);
// Whether the file shows read-only, hidden or system; true too when its
// attributes cannot be read.
bool HasReadOnlyHiddenOrSystem(const std::wstring& path);
// The attribute bits of a path, or nothing when it does not exist.
std::optional<std::uint32_t> FileAttributes(const std::wstring& path);
Win32Result SetFileAttributesTo(const std::wstring& path, std::uint32_t attributes);

}  // namespace kestrine::platform
