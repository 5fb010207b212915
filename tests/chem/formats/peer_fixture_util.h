#pragma once
// Fixtures a peer made from files our writers wrote: the peer's answer counts for our
// writer only while the writer still writes the committed copy of what the peer was
// given, byte for byte (tests/data/make_openbabel_round_trip_fixture.py makes both).

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chem/io/io_test_util.h"
#include "chem/formats/format_test_util.h"

namespace QZChem::Testing {

// The text of a gzipped file of tests/data.
inline std::string GunzippedFixture(const std::string& name) {
  std::string text;
  EXPECT_TRUE(ZlibGunzip(Slurp(QZ_TEST_DATA_DIR "/" + name), text)) << name;
  return text;
}

// Fails the test, naming the first line that differs, when ours is not the committed
// gzipped input tests/data/NAME.
inline void ExpectCommittedInput(const std::string& ours, const std::string& name) {
  const std::string committed = GunzippedFixture(name);
  if (ours == committed) return;
  const std::vector<std::string> a = Lines(ours), b = Lines(committed);
  std::size_t line = 0;
  while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
  ADD_FAILURE() << "our writer no longer writes tests/data/" << name << ": line " << line + 1 << " is \""
                << (line < a.size() ? a[line] : "(end)") << "\" instead of \"" << (line < b.size() ? b[line] : "(end)")
                << "\"; for an intended change run tests/data/make_openbabel_round_trip_fixture.py";
}

}  // namespace QZChem::Testing
