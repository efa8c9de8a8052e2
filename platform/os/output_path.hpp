#pragma once
// What a path given for an output names on the file system: the file that
// its links lead to, whether that file is one of the process's own standard
// streams, whether two paths are one file, and whether the name fits. Both
// programs ask before their run, so that a mistake is told before it rather
// than after it.
#include <string>

namespace platform {

// The folder a path names its file in ("." for a bare name, "/" for the
// root's files), and the file's own name.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// The path that output's symbolic links lead to, followed one at a time as
// the system would (40 at most): output itself when it is no link, and for
// a link whose target does not exist yet, the target, which is then made
// there and the link kept. Throws OutputFailed when the links go round or
// one cannot be read.
std::string FollowLinks(const std::string& output);

// STDOUT_FILENO or STDERR_FILENO when path is the very file (device and
// inode, not the name) that the process's standard output or error writes
// to, say /dev/stdout or the file that `>` or `>>` opened; else -1.
int StandardStreamAt(const std::string& path);

// Whether two paths name one file: the same device and inode where it
// exists, else the same name in the same folder (device and inode of the
// folder), each with its links followed. Links, hard links, "./a" and
// "sub/../a" are all found out.
bool SameFile(const std::string& a, const std::string& b);

// Throws OutputFailed, naming output, when file could not be made under its
// name: a last part longer than its folder takes (255 bytes on the usual
// file systems), or a whole path longer than the system takes (PATH_MAX).
void CheckNameLength(const std::string& output, const std::string& file);

}  // namespace platform
