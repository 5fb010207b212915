// The pattern-text grammar and the errors of loading pattern files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desalt/desalter.h"
#include "desalt_test_util.h"

namespace QZDESALT {
namespace {

using Testing::Captured;

PatternList Load(const std::string& text, const std::string& source = "test.txt") {
  std::istringstream in(text);
  return Desalter::LoadPatterns(in, source);
}

std::vector<std::string> Names(const PatternList& patterns) {
  std::vector<std::string> names;
  for (const DesaltPattern& p : patterns) names.push_back(p.name);
  return names;
}

// The message of the InvalidPatternError that loading the text throws ("" when none).
std::string InvalidPatternMessage(const std::string& text, const std::string& source = "salts.txt") {
  std::string message;
  Captured([&] {
    try {
      Load(text, source);
    } catch (const InvalidPatternError& e) {
      message = e.what();
    }
  });
  return message;
}

// A file in a fresh temporary folder, removed with it.
class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/qz_desalt_XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& file, const std::string& content) const {
    const std::string path = path_ + "/" + file;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

TEST(TrimWhitespaceTest, StripsExactlySpaceTabCrLf) {
  EXPECT_EQ(Desalter::TrimWhitespace(""), "");
  EXPECT_EQ(Desalter::TrimWhitespace(" \t\r\n"), "");
  EXPECT_EQ(Desalter::TrimWhitespace("\t CC  O \r\n"), "CC  O");
  // Vertical tab and form feed are not trimmed.
  EXPECT_EQ(Desalter::TrimWhitespace("\vC\f"), "\vC\f");
}

TEST(PatternTextTest, CommentsBlankLinesAndNames) {
  const PatternList patterns = Load(
      "# a comment\n"
      "\n"
      "   \t\n"
      "   # indented comment\n"
      "\t// another comment\n"
      "[Na]   Sodium\n"
      "CC(=O)O\tAcetic   acid  \n"
      "[Cl]\n"
      "C#N  Has # later on\n"
      "[Na]   Sodium\n");
  EXPECT_EQ(Names(patterns), (std::vector<std::string>{"Sodium", "Acetic   acid", "", "Has # later on", "Sodium"}));
  for (const DesaltPattern& p : patterns) EXPECT_TRUE(p.matcher->IsValid());
}

TEST(PatternTextTest, OnlyCommentsGiveNoPatterns) {
  EXPECT_TRUE(Load("# one\n\n// two\n   \n").empty());
  EXPECT_TRUE(Load("").empty());
  EXPECT_EQ(Desalter(Load("# nothing\n"), false).PatternCount(), 0u);
}

TEST(PatternTextTest, CrLfAndAMissingLastLineEnd) {
  const PatternList crlf = Load("# c\r\n[Na] Sodium ion\r\nCO Methanol\r\n");
  const PatternList lf = Load("# c\n[Na] Sodium ion\nCO Methanol");
  EXPECT_EQ(Names(crlf), (std::vector<std::string>{"Sodium ion", "Methanol"}));
  EXPECT_EQ(Names(lf), Names(crlf));
}

TEST(PatternTextTest, NameKeepsInnerSpacingAndBlanksOtherThanTheTrimmedOnes) {
  EXPECT_EQ(Names(Load("[Zn]   Common transition / post-tx metals  \n")),
            (std::vector<std::string>{"Common transition / post-tx metals"}));
  // The token ends at a vertical tab; the name is trimmed of space, tab, CR and LF only.
  EXPECT_EQ(Names(Load("[Na]\v Sodium\n")), (std::vector<std::string>{"\v Sodium"}));
}

TEST(PatternTextTest, InvalidSmartsNamesSourceLineAndTrimmedLine) {
  EXPECT_EQ(InvalidPatternMessage("# 1\n# 2\n\n// 4\n  C(C  Broken one \r\n"),
            "invalid salt SMARTS in salts.txt:5: C(C  Broken one");
  EXPECT_EQ(InvalidPatternMessage("CC ok\n[Q] bad\n", "<bundled solvents>"),
            "invalid salt SMARTS in <bundled solvents>:2: [Q] bad");
  // A single "/" and a blank start a pattern line, not a comment; "/" is no SMARTS.
  EXPECT_EQ(InvalidPatternMessage("[Na] Sodium\n/ Slash\n"), "invalid salt SMARTS in salts.txt:2: / Slash");
  // A byte-order mark is part of the first line: a comment behind it is a bad pattern.
  EXPECT_EQ(InvalidPatternMessage("\xEF\xBB\xBF# comment\nCC\n"), "invalid salt SMARTS in salts.txt:1: \xEF\xBB\xBF# comment");
  // A NUL byte would cut the SMARTS short of the line: refused, not read as "CC".
  EXPECT_NE(InvalidPatternMessage(std::string("CC\0O name\n", 10)), "");
}

TEST(PatternTextTest, TheParserWarnsBeforeTheErrorIsThrown) {
  std::string message;
  const std::string err = Captured([&] {
    try {
      Load("C)C bad\n");
    } catch (const InvalidPatternError& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "invalid salt SMARTS in test.txt:1: C)C bad");
  EXPECT_NE(err.find("Warning"), std::string::npos) << err;
}

TEST(PatternFileTest, LoadsFilesAndAppendsSolventsAfterSalts) {
  const TempDir dir;
  const std::string salts = dir.Write("salts.txt", "# salts\n[Cl] Chloride\n[Na] Sodium\n");
  const std::string solvents = dir.Write("solvents.txt", "O Water\r\nCCO Ethanol\r\n");
  const Desalter both = Desalter::FromFiles(salts, solvents, true);
  EXPECT_EQ(both.PatternCount(), 4u);
  EXPECT_TRUE(both.IsAggressive());
  EXPECT_EQ(Names(both.Patterns()), (std::vector<std::string>{"Chloride", "Sodium", "Water", "Ethanol"}));
  const Desalter one = Desalter::FromFiles(salts);
  EXPECT_EQ(one.PatternCount(), 2u);
  EXPECT_FALSE(one.IsAggressive());
  EXPECT_EQ(Desalter::FromFiles(salts, "").PatternCount(), 2u);
}

TEST(PatternFileTest, MissingFilesThrowWithThePathAsPassed) {
  const TempDir dir;
  const std::string salts = dir.Write("salts.txt", "[Cl] Chloride\n");
  const std::string missing = dir.Path() + "/none.txt";
  try {
    Desalter::FromFiles(missing);
    FAIL() << "no exception";
  } catch (const PatternFileError& e) {
    EXPECT_EQ(std::string(e.what()), "failed to open salt pattern file: " + missing);
  }
  // The solvent file has the same wording, although the salt file loaded.
  try {
    Desalter::FromFiles(salts, missing, false);
    FAIL() << "no exception";
  } catch (const QZDesaltError& e) {
    EXPECT_NE(dynamic_cast<const PatternFileError*>(&e), nullptr);
    EXPECT_EQ(std::string(e.what()), "failed to open salt pattern file: " + missing);
  }
}

TEST(PatternFileTest, APathWithANulByteIsNotCutShort) {
  const TempDir dir;
  const std::string salts = dir.Write("salts.txt", "[Cl] Chloride\n");
  EXPECT_THROW(Desalter::FromFiles(salts + std::string("\0.bak", 5)), PatternFileError);
  EXPECT_THROW(Desalter::FromFiles(""), PatternFileError);
}

TEST(PatternFileTest, UnreadableFileThrows) {
  // Failures that root meets too (the tests may run as root, who opens any file
  // whatever its mode): a path that leads through a file, and a file that opens but
  // whose every read fails (offset 0 of a process's memory is never mapped: EIO).
  const TempDir dir;
  const std::string salts = dir.Write("salts.txt", "[Cl] Chloride\n");
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {salts + "/inner.txt", "failed to open salt pattern file: "},
      {"/proc/self/mem", "failed to read salt pattern file: "},
  };
  for (const auto& c : cases) {
    try {
      Desalter::LoadPatternFile(c.path);
      ADD_FAILURE() << "no exception for " << c.path;
    } catch (const PatternFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message + c.path);
    }
  }
  if (geteuid() != 0) {
    const std::string locked = dir.Write("locked.txt", "[Cl] Chloride\n");
    chmod(locked.c_str(), 0);
    EXPECT_THROW(Desalter::LoadPatternFile(locked), PatternFileError);
  }
}

TEST(PatternFileTest, AReadErrorAfterOpeningThrowsInsteadOfEndingTheList) {
  // A folder opens for reading but every read of it fails.
  const TempDir dir;
  try {
    Desalter::LoadPatternFile(dir.Path());
    FAIL() << "no exception";
  } catch (const PatternFileError& e) {
    EXPECT_EQ(std::string(e.what()), "failed to read salt pattern file: " + dir.Path());
  }
}

TEST(PatternFileTest, InvalidLineInAFileNamesThePath) {
  const TempDir dir;
  const std::string path = dir.Write("bad.txt", "[Cl] Chloride\r\n\r\n#x\r\n[Q] Q\r\n");
  std::string message;
  Captured([&] {
    try {
      Desalter::FromFiles(path);
    } catch (const InvalidPatternError& e) {
      message = e.what();
    }
  });
  EXPECT_EQ(message, "invalid salt SMARTS in " + path + ":4: [Q] Q");
}

}  // namespace
}  // namespace QZDESALT
