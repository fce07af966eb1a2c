// The headless commands of the program: they load a project without a window and report in one line.
#pragma once

#include "ui/command_line.h"

namespace corvex {

/// --info PROJECT.tap: prints the clip tree; 1 with a one-line reason when the file cannot be read whole.
int RunInfo(const CommandLine& command_line);
/// --frame PROJECT.tap --time MS --output FILE.bmp: composes the frame at that time as the make does and
/// writes it as a 24-bit BMP file.
int RunFrame(const CommandLine& command_line);
/// --edit PROJECT.tap [--output OUT.tap] --do STEP …: loads the project (a missing one starts empty), runs the
/// steps in order and saves the project atomically; after a failed step nothing is saved.
int RunEdit(const CommandLine& command_line);
/// --make PROJECT.tap --writer NAME --output FILE [--audio-only] [--start MS] [--end MS]: makes the project's
/// make range (or the one given) into FILE through the named writer; 1 with a one-line reason when no file
/// was made.
int RunMakeCommand(const CommandLine& command_line);

}  // namespace corvex
