// A table element's text as rows of cells: lines split at line feeds, cells
// at tabs (the first row of a text list is its column titles).
#pragma once
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> table_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> cells;
    size_t c = at;
    for (;;) {
      size_t tab = text.find('\t', c);
      if (tab == std::string::npos || tab > end) {
        cells.push_back(text.substr(c, end - c));
        break;
      }
      cells.push_back(text.substr(c, tab - c));
      c = tab + 1;
    }
    rows.push_back(cells);
    at = end + 1;
  }
  return rows;
}

// The cells of one row joined by " | ", for compact expectations.
inline std::string row_joined(const std::vector<std::string>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); i++) out += (i ? " | " : "") + cells[i];
  return out;
}
