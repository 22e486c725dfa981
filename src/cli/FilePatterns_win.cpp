#include "cli/FilePatterns.h"

int ExpandFilePatternsHere(std::vector<std::string>& files, const std::string& data,
                           bool foldersToo, std::ostream& err) {
  return ExpandFilePatterns(files, ListFolderEntries, data, foldersToo, err);
}
