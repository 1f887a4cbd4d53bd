// A fresh root folder per test, set as the host layer's root.
#pragma once
#include <string>
#include <vector>

struct TempRoot {
  std::string path;

  TempRoot();
  // Adopts a folder made for this root (empty: a fresh one, as above); it is
  // removed with the root.
  explicit TempRoot(const std::string& made);
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // A Linux path of a path inside the root.
  std::string host_path(const std::string& rel) const;
  // Writes a file (making its folders); rel is absolute inside the root.
  void write(const std::string& rel, const std::string& content) const;
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  void mkdir(const std::string& rel) const;
  void remove(const std::string& rel) const;
  // Copies the repository's default root (the fonts and the built programs
  // of /bin too) into this one.
  void populate_default() const;
  // Copies the built sibling programs and the service into /bin.
  void install_programs() const;
  // Puts the sibling probe (tests/support/sibling_probe.cpp) at rel, in
  // place of a program of the root; it appends its reports to
  // /host/probe.log.
  void install_probe(const std::string& rel) const;
  // Appends lines to host/host.conf and reloads the host configuration.
  void host_conf(const std::string& lines) const;
};

// Runs a program with IVRA_ROOT set to the root; its exit status and what it
// wrote to standard output.
struct RunResult {
  int status;
  std::string out;
  std::string err;
};
RunResult run_program(const std::string& program, const std::vector<std::string>& args, const std::string& root,
                      const std::string& stdin_text = "");

// The value of the first line "key=value" of a key=value text (a file's
// contents); missing when no line carries the key.
std::string conf_value(const std::string& text, const std::string& key, const std::string& missing = "?");

// Paths of the build.
std::string settings_binary();
std::string source_dir();
