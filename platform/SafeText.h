#pragma once
// File names and other outside text shown in one line of a message or a
// terminal: whatever the name holds (a newline, an escape sequence, bytes that
// are no UTF-8), what is shown is one line of plain characters that tells the
// name apart from any other.

#include <string>
#include <string_view>

// The text with every character that could break the line or steer a terminal
// written as an escape: "\n", "\r", "\t", "\\", "\"", other control
// characters and invisible direction marks as "\u001B", "\u202E", bytes that
// are no UTF-8 as "\xE9". Printable UTF-8 (Japanese included) stays as it is.
std::string ShownSafely(std::string_view text);

// A message that names `name`, with every occurrence of the name shown safely,
// so that a name holding a newline or an escape cannot break or steer it.
std::string WithNameShownSafely(std::string message, std::string_view name);
