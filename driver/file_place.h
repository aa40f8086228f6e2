// Where a path's file lives, as an open directory and a name in it. Every
// later step (the checks, the temporary file, the rename) works relative to
// that directory with the *at calls, so it does not matter how deep the
// directory is: an absolute path longer than PATH_MAX is never formed.
#pragma once

#include <string>

struct FilePlace {
  int directory = -1;  // open; the caller closes it
  std::string name;    // an entry of `directory`, without a slash
};

// The place of the entry that `path` names, through any links: a link is
// read with readlinkat and its text taken relative to the directory that
// holds it, as the kernel would, until the entry is no link or does not
// exist. False, with errno set, when a directory on the way cannot be
// opened, the links loop, or the path ends in a slash.
bool locate_entry(const char* path, FilePlace& place);

// Creates a new, empty file in `directory` named ".NAME.XXXXXX" after
// `name` (NAME shortened so the whole stays a valid file name), hidden, with
// permissions 0600, and open for writing; returns its descriptor and its
// name in `temporary`, or -1 with errno set.
int create_temporary(int directory, const std::string& name, std::string& temporary);
