/*
 * Compares containers item by item, turns them into JSON text and back, and has Python's json
 * module read the same texts as an independent check. SameItems and SameValue call each other to
 * descend into nested containers. ExpectPythonReadsTheSame passes all written texts through
 * PythonReads in one run, then reads each returned line with ReadContainerText and compares it
 * with the original items. Results are matched by position, so texts, strict flags and output
 * lines must stay in the same order.
 */
#include "json_test_util.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <rapidjson/document.h>

#include "chem/json/generic_data_json.h"
#include "chem/json/json_document.h"
#include "platform/temp_dir.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem::JSONTest {

using QZSystem::QZBase;
using QZSystem::QZBaseData;
using QZSystem::QZBaseDataT;
using QZSystem::QZContainer;
using QZSystem::QZTypeId;

namespace {

std::vector<const QZBaseData*> SortedItems(const QZBase& object) {
  std::vector<const QZBaseData*> items;
  const std::unique_ptr<QZSystem::QZIterBase<QZBaseData>> it(object.GetDataIter());
  for (; it->IsValid(); it->Next()) items.push_back(it->Target());
  // The sort is stable so that items sharing a tag keep their relative order, which therefore
  // counts in the comparison, while the order of different tags does not. The items stay owned by
  // object.
  std::stable_sort(items.begin(), items.end(),
                   [](const QZBaseData* a, const QZBaseData* b) { return a->GetTag() < b->GetTag(); });
  return items;
}

// The cast is unchecked: T must match the item's type id, which SameItems compares for both items
// before it calls SameValue.
template <class T>
const T& Value(const QZBaseData& item) {
  return static_cast<const QZBaseDataT<T>&>(item).GetValue();
}

// Differs from == in two ways: NaN matches NaN, and 0.0 does not match -0.0.
bool SameNumber(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

template <class T>
bool SameNumbers(const std::vector<T>& a, const std::vector<T>& b) {
  // The four-iterator form of std::equal also fails on different lengths.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](T x, T y) { return SameNumber(x, y); });
}

// Reduces a text to its compact form, so spacing does not matter but member order still does. A
// text that does not parse gets a prefix no JSON value can start with, so it matches only an
// identical bad text.
std::string Canonical(const std::string& json) {
  rapidjson::Document document;
  if (document.Parse<rapidjson::kParseNanAndInfFlag>(json.c_str()).HasParseError()) return "unparsable:" + json;
  return QZJSONValueToString(document);
}

::testing::AssertionResult SameValue(const QZBaseData& a, const QZBaseData& b) {
  // The id is taken from a alone, as both items have the same type by now. A type with no branch
  // below fails the comparison instead of passing unseen.
  const std::uint64_t id = a.GetTypeId();
  bool same = false;
  if (id == QZTypeId<int>)
    same = Value<int>(a) == Value<int>(b);
  else if (id == QZTypeId<float>)
    same = SameNumber(Value<float>(a), Value<float>(b));
  else if (id == QZTypeId<double>)
    same = SameNumber(Value<double>(a), Value<double>(b));
  else if (id == QZTypeId<bool>)
    same = Value<bool>(a) == Value<bool>(b);
  else if (id == QZTypeId<std::string>)
    same = Value<std::string>(a) == Value<std::string>(b);
  else if (id == QZTypeId<QZSystem::JSONString>)
    same = Canonical(Value<QZSystem::JSONString>(a).GetText()) == Canonical(Value<QZSystem::JSONString>(b).GetText());
  else if (id == QZTypeId<std::vector<int>>)
    same = Value<std::vector<int>>(a) == Value<std::vector<int>>(b);
  else if (id == QZTypeId<std::vector<float>>)
    same = SameNumbers(Value<std::vector<float>>(a), Value<std::vector<float>>(b));
  else if (id == QZTypeId<std::vector<double>>)
    same = SameNumbers(Value<std::vector<double>>(a), Value<std::vector<double>>(b));
  else if (id == QZTypeId<std::vector<bool>>)
    same = Value<std::vector<bool>>(a) == Value<std::vector<bool>>(b);
  else if (id == QZTypeId<std::vector<std::string>>)
    same = Value<std::vector<std::string>>(a) == Value<std::vector<std::string>>(b);
  else if (id == QZTypeId<QZContainer>)
    return SameItems(Value<QZContainer>(a), Value<QZContainer>(b));
  else if (id == QZTypeId<std::vector<QZContainer>>) {
    const auto& x = Value<std::vector<QZContainer>>(a);
    const auto& y = Value<std::vector<QZContainer>>(b);
    if (x.size() != y.size()) return ::testing::AssertionFailure() << "container vectors differ in size";
    for (std::size_t i = 0; i < x.size(); ++i)
      if (auto result = SameItems(x[i], y[i]); !result) return result;
    return ::testing::AssertionSuccess();
  } else
    return ::testing::AssertionFailure() << "no comparison for type id " << id;
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "values differ under tag " << QZSystem::QZGetTagName(a.GetTag());
}

}  // namespace

::testing::AssertionResult SameItems(const QZBase& a, const QZBase& b) {
  const std::vector<const QZBaseData*> x = SortedItems(a);
  const std::vector<const QZBaseData*> y = SortedItems(b);
  // Equal sizes keep y[i] in range in the loop.
  if (x.size() != y.size()) return ::testing::AssertionFailure() << x.size() << " items against " << y.size();
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i]->GetTag() != y[i]->GetTag())
      return ::testing::AssertionFailure() << "tag " << QZSystem::QZGetTagName(x[i]->GetTag()) << " against "
                                           << QZSystem::QZGetTagName(y[i]->GetTag());
    // Types count as well as values: an int 1 and a double 1.0 under one tag differ.
    if (x[i]->GetTypeId() != y[i]->GetTypeId())
      return ::testing::AssertionFailure() << "types differ under tag " << QZSystem::QZGetTagName(x[i]->GetTag());
    if (auto result = SameValue(*x[i], *y[i]); !result) return result;
  }
  return ::testing::AssertionSuccess();
}

std::string ContainerText(const QZContainer& container, unsigned flags) {
  QZMolJSONWriter writer;
  QZWriteContainerJSON(container, writer, flags);
  // Copied into a string because the writer is gone once this returns.
  return std::string(writer.GetText());
}

bool ReadContainerText(const std::string& text, QZContainer& container) {
  rapidjson::Document document;
  // A failed parse leaves the container untouched, since && skips the second step.
  return QZJSONParseDocument(document, text.c_str()) && QZReadContainerJSON(container, document);
}

std::vector<std::string> PythonReads(const std::vector<std::string>& texts, const std::vector<bool>& strict) {
  // A directory of this call's own, removed with its files when the call ends.
  const QZTest::TempDir dir;
  const std::string base = dir.path("json_crosscheck");
  {
    // Each text follows its byte count and strict flag: {"a":1} with strict set goes in as 7 1, a
    // line break and the 7 bytes. The count lets a text hold line breaks itself. The end of the
    // block closes the stream, so the file is complete before the command reads it.
    std::ofstream in(base + ".in", std::ios::binary);
    for (std::size_t i = 0; i < texts.size(); ++i)
      in << texts[i].size() << ' ' << (strict[i] ? 1 : 0) << '\n' << texts[i];
  }
  const std::string command = "/usr/bin/python3 " QZ_SOURCE_DIR "/tests/chem/json/json_crosscheck.py < " + base +
                              ".in > " + base + ".out";
  std::vector<std::string> lines;
  const int status = std::system(command.c_str());
  // An EXPECT, because ASSERT cannot be used in a function that returns a value. A failed run is
  // recorded here and gives the caller an empty list.
  EXPECT_EQ(status, 0) << command;
  if (status == 0) {
    std::ifstream out(base + ".out", std::ios::binary);
    // The size is tested before getline, so at most one line per text is taken.
    for (std::string line; lines.size() < texts.size() && std::getline(out, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), texts.size()) << "lines missing in " << base << ".out";
  }
  return lines;
}

void ExpectPythonReadsTheSame(const std::vector<WrittenDocument>& documents) {
  std::vector<std::string> texts;
  std::vector<bool> strict;
  for (const WrittenDocument& document : documents) {
    texts.push_back(document.text);
    strict.push_back(document.strict);
  }
  const std::vector<std::string> lines = PythonReads(texts, strict);
  // Guards lines[i] below, also when the command failed and no lines came back.
  ASSERT_EQ(lines.size(), documents.size());
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const std::string& line = lines[i];
    // rfind from position 0 can only match at the start, so a result of 0 means the line begins
    // with ERROR.
    ASSERT_NE(line.rfind("ERROR", 0), 0u) << line << " for " << documents[i].text;
    QZContainer read;
    QZSystem::QZErrorCapture capture;
    ASSERT_TRUE(ReadContainerText(line, read)) << line;
    EXPECT_TRUE(SameItems(read, documents[i].items))
        << "Python's reading: " << line << "\nwritten: " << documents[i].text;
  }
}

}  // namespace QZChem::JSONTest
