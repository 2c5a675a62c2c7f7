// Prints any engine file, text or binary, in the text form.
#ifndef TOOLS_HWTOOL_DUMP_H_
#define TOOLS_HWTOOL_DUMP_H_

#include <ostream>
#include <string>

namespace hwtool {

// A text file is copied unchanged. A binary file is walked item by item:
// tokens, bools, numbers, integer lists (after the tags that carry them),
// matrices and vectors are written in their text forms, one item a line (a
// matrix's rows on lines of their own); an empty line comes before each
// packed binary file inside (a resource file's payload). The dump of a
// model file reads back as that model in text form.
void DumpEngineFile(const std::string& name, std::ostream* os);

}  // namespace hwtool

#endif  // TOOLS_HWTOOL_DUMP_H_
