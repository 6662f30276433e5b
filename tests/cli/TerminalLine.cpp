/*
 * Replays terminal output byte by byte onto one row of cells and notes where a redraw goes wrong.
 * Feed keeps two views: m_cells, what the row holds, and m_drawn, what was printed since the last
 * drawing was closed. EndDraw compares them when a CR, an LF, a wrap or a resize closes a drawing,
 * so one still open is neither listed nor judged. State lasts between calls, so an escape sequence
 * may be split across two Feed calls.
 */
#include "tests/cli/TerminalLine.h"

namespace tessor::testing {
namespace {

std::string WithoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

}  // namespace

void TerminalLine::SetColumns(std::size_t columns) {
  EndDraw();  // judged as it stood on the terminal it was drawn for
  m_columns = columns;
  if (m_cells.size() > columns) {
    m_cells.resize(columns);
  }
  if (m_column > columns) {
    m_column = columns;
  }
}

std::string TerminalLine::Shown() const {
  return WithoutTrailingBlanks(m_cells);
}

void TerminalLine::EndDraw() {
  // Trimming both sides lets blanks serve as erasure: "abc" plus three blanks over "abcdef"
  // passes, while "abc" alone leaves "abcdef" and is reported.
  const std::string drawn = WithoutTrailingBlanks(m_drawn);
  if (!m_drawn.empty()) {
    m_draws.push_back(drawn);
  }
  // Whatever the redraw did not cover of the line before is still there.
  if (WithoutTrailingBlanks(m_cells) != drawn && !m_drawn.empty()) {
    m_problems.push_back("drew \"" + drawn + "\" but the line shows \"" + Shown() + "\"");
  }
  m_drawn.clear();
}

void TerminalLine::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (!m_escape.empty() || c == '\x1b') {
      m_escape += c;
      // ESC, "[", parameter bytes, then one final byte from "@" to "~".
      const bool ended = m_escape.size() > 2 && c >= 0x40 && c <= 0x7e;
      // "[" itself lies between "@" and "~", which is why a sequence can only end from its third
      // byte on.
      if (m_escape.size() == 2 && c != '[') {
        m_problems.push_back("escape sequence ESC " + m_escape.substr(1));
        m_escape.clear();
      } else if (ended) {
        if (m_escape == "\x1b[K" || m_escape == "\x1b[0K") {
          if (m_cells.size() > m_column) {
            m_cells.resize(m_column);
          }
        } else {
          m_problems.push_back("escape sequence ESC " + m_escape.substr(1));
        }
        m_escape.clear();
      }
    } else if (c == '\r') {
      EndDraw();
      m_column = 0;
    } else if (c == '\n') {
      EndDraw();
      m_cells.clear();
      m_column = 0;
      ++m_newLines;
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      m_problems.push_back("control byte " + std::to_string(static_cast<int>(c)));
    } else {
      // With 40 columns, the 40th byte reports the last column and leaves m_column at 40; only a
      // 41st wraps.
      if (m_column >= m_columns) {
        m_problems.push_back("wrapped after \"" + m_drawn + "\"");
        EndDraw();
        m_cells.clear();
        m_column = 0;
        ++m_newLines;
      }
      // m_cells is never shorter than m_column, so this adds at most one cell.
      if (m_cells.size() <= m_column) {
        m_cells.resize(m_column + 1, ' ');
      }
      m_cells[m_column++] = c;
      m_drawn += c;
      if (m_column == m_columns) {
        m_problems.push_back("reached the last column with \"" + m_drawn + "\"");
      }
    }
  }
}

}  // namespace tessor::testing
