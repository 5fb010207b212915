// Reads a text file line by line and writes, for each line, its number, its
// length in bytes and its first token (for a SMILES file: the structure),
// separated by tabs, to standard output.
//
//   stream_demo FILE

#include <memory>
#include <string>

#include "platform/file_stream.h"

using namespace QZPlatform;

namespace {

std::string firstToken(const std::string& line) {
  const auto from = line.find_first_not_of(" \t");
  if (from == std::string::npos) return {};
  return line.substr(from, line.find_first_of(" \t", from) - from);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    qzstderr << "usage: stream_demo FILE" << qzendl;
    return 2;
  }
  auto in = std::make_unique<qzifstream>();  // 64 KB window: keep it off the stack
  if (!in->open(argv[1])) {
    qzstderr << "stream_demo: cannot open " << argv[1] << qzendl;
    return 1;
  }
  qzstdout << "line\tbytes\tfirst token" << qzendl;
  std::string line;
  unsigned long number = 0;
  while (in->getline(line)) {
    qzstdout << ++number << '\t' << static_cast<unsigned long>(line.size()) << '\t'
             << firstToken(line) << '\n';
  }
  qzstdout << qzflush;
  return 0;
}
