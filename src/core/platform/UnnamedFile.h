#pragma once

// Files that get their name only once they are complete: opened with O_TMPFILE inside a folder
// and linked under a name at the end, so that an interruption leaves no file at all.

namespace harvix {

// An unnamed regular file for writing (and reading) in the folder `dirFd` with mode `mode` less
// the umask, or -1 with errno set (EOPNOTSUPP, EISDIR or EINVAL where the file system or
// kernel has no such files). What it holds may be the user's text: it starts private, and its
// maker widens it to the mode it must have.
int OpenUnnamedFile(int dirFd, unsigned mode = 0600);

// Gives the unnamed file `fd` the name `name` in the folder `dirFd`. Never replaces anything:
// a name that is taken, by anything, a symbolic link too, fails with EEXIST. 0 or an errno.
int LinkUnnamedFile(int fd, int dirFd, const char* name);

// True for the errors with which OpenUnnamedFile says that it cannot be done here at all.
bool UnnamedFilesUnsupported(int errorNumber);

} // namespace harvix
