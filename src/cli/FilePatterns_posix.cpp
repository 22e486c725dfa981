#include "cli/FilePatterns.h"

// The shell has expanded the patterns: a name with * in it is a file's own name.
int ExpandFilePatternsHere(std::vector<std::string>&, const std::string&, bool, std::ostream&) {
  return 0;
}
