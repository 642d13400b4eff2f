// Files named by UTF-8 paths, the form every path takes inside logoimg. Windows reads a
// narrow file name in the ANSI code page, so there the name goes through its UTF-16 form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace logoimg {

// fopen with a binary `mode` ("rb", "wb"); errno says why it failed.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Creates the file for binary writing only when no file of that name exists (errno EEXIST
// when one does), so that an existing file is never reused or truncated.
std::FILE* CreateNewFile(const std::string& path);

// Removes the file; false (and errno) when it could not.
bool RemoveFile(const std::string& path);

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace logoimg
