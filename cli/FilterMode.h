// SPDX-License-Identifier: GPL-3.0-or-later
// ombrel-cli as a filter (no path, or "-"): standard input converted to standard output,
// as iconv does, with the classification, the judge and the strictness a file gets. The
// input is spooled in pieces to a private temporary folder (TMPDIR, else /tmp), converted
// there by the step every file takes, and only then written out, so that a refused text
// writes nothing; the memory it takes is the engine's pieces, whatever the input's size.
// detect and --dry-run report on the input as on a file named "-".
#pragma once

struct CommandLine;

// Answers the exit status.
int RunFilter(const CommandLine& line);
