#pragma once

// What the program is started on: nothing (the window opens as it always has), one
// folder (opened as the target folder), or files, as a file manager hands its
// selection to a bulk renamer (their common folder becomes the target and only they
// are listed). Arguments are native paths or file:// addresses; both keep every byte
// of a name, so a raw Shift-JIS name arrives as it is on disk.

#include <string>
#include <string_view>
#include <vector>

struct StartTarget {
    // The native absolute path of the target folder; empty when there is none.
    std::string folder;
    // The files to list, as native paths relative to folder ("a.jpg", "sub/b.jpg");
    // empty to list the whole folder.
    std::vector<std::string> files;
    // Arguments that name neither one folder nor a file, as given.
    std::vector<std::string> refused;
};

// arguments are the program's own, after the toolkit has taken its options, without
// the program's name. Relative paths are taken from the current folder.
StartTarget ReadStartArguments(const std::vector<std::string>& arguments);

// The native path an argument names: a file:// address is decoded byte for byte, a
// relative path is made absolute; the path comes back without "." or ".." parts.
std::string NativePathOfArgument(std::string_view argument);
