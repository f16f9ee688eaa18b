#pragma once
// The batch command: the conversion job without a window, for scripts and
// machines without a display.
//
//   pictobind --batch [-o OUT.pdf] [-q] [--no-rotate] FILE...

#include <ostream>
#include <string>
#include <vector>

// Runs the command on the arguments that follow "--batch". Prints the path of
// the PDF written on `out`, and every file skipped or left out, with the
// reason, on `err`. When `errIsTerminal`, `err` also shows the job's progress
// on one line, rewritten in place and cleared at the end (not with --quiet).
// Returns the exit status: 0 when a PDF was written, 1 when none was, 2 for a
// wrong command line.
int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool errIsTerminal = false);
