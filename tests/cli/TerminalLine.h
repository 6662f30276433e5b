#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessor::testing {

// What a terminal of a given width shows as bytes written to it arrive, for a program that
// redraws one line in place: printable bytes fill cells, CR goes back to the first column, LF
// starts a new line, ESC [ K erases from the cursor to the end of the line. It notes each way
// such a line goes wrong on a real terminal: a line that wraps (or reaches the last column,
// where some terminals already wrap), a redraw that leaves characters of an earlier, longer one
// behind, and any other control byte or escape sequence.
class TerminalLine {
 public:
  explicit TerminalLine(std::size_t columns) : m_columns(columns) {}

  // The terminal was resized; what it shows is kept as far as it fits. A redraw under way is
  // judged first, against the width it was drawn for.
  void SetColumns(std::size_t columns);
  void Feed(std::string_view bytes);

  // What the current line shows, without the blanks at its end.
  std::string Shown() const;
  // Lines started by LF or by wrapping.
  std::size_t NewLines() const noexcept { return m_newLines; }
  // Each problem seen, in words; empty when every redraw left exactly what it drew.
  const std::vector<std::string>& Problems() const noexcept { return m_problems; }
  // The text of each redraw (from a CR or LF to the next), blanks at the end removed.
  const std::vector<std::string>& Draws() const noexcept { return m_draws; }

 private:
  void EndDraw();

  std::size_t m_columns;
  std::string m_cells;
  std::size_t m_column = 0;
  std::string m_drawn;   // since the last CR or LF
  std::string m_escape;  // an escape sequence begun and not yet ended
  std::size_t m_newLines = 0;
  std::vector<std::string> m_problems;
  std::vector<std::string> m_draws;
};

}  // namespace tessor::testing
