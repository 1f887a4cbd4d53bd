// Whole small files inside the root, for the host's services and programs.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The file's bytes (at most max); false when it cannot be opened.
bool root_file_read(const char* path, std::string* out, size_t max = 1 << 20);
// Replaces the file through a new file and a rename, making its folder
// when missing; false when any step fails (the old file then stays).
bool root_file_replace(const char* path, const std::string& text, int mode = 0644);
// Appends in one write, creating the file when missing.
bool root_file_append(const char* path, const std::string& text, int mode = 0644);
bool root_is_dir(const char* path);
bool root_exists(const char* path);
// Makes a folder and its parents; true when it exists afterwards.
bool root_make_dirs(const char* path, int mode = 0755);
// The non-empty lines of a text, without their line feeds.
std::vector<std::string> root_text_lines(const std::string& text);
// The words of a text, separated by blanks, tabs and line ends.
std::vector<std::string> root_text_words(const std::string& line);
