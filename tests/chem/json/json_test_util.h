#pragma once
// Helpers of the JSON tests: item comparison, container round trips and the check that
// Python's json module reads every written document to the same values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/base.h"
#include "system/container.h"

namespace QZChem::JSONTest {

// Both objects hold the same items: per tag in the same order, same types and values
// (containers compared item by item, NaN equal to NaN). Reports the first difference.
::testing::AssertionResult SameItems(const QZSystem::QZBase& a, const QZSystem::QZBase& b);

// The container as one "container" document.
std::string ContainerText(const QZSystem::QZContainer& container, unsigned flags = 0);
// Parses the text and reads it into the container; false (with the warnings captured
// away) when either step fails.
bool ReadContainerText(const std::string& text, QZSystem::QZContainer& container);

// Python's json module reads each document (strictly, refusing NaN and Infinity, where
// strict is set); each value it read, dumped again and read by us, gives the items of
// the container that was written.
struct WrittenDocument {
  std::string text;
  bool strict;
  QZSystem::QZContainer items;  // what the document holds
};
void ExpectPythonReadsTheSame(const std::vector<WrittenDocument>& documents);

// What Python's json module reads of each document, dumped compactly, one per document,
// or "ERROR <reason>" for one it refuses; empty when the helper did not run (a test
// failure is recorded then).
std::vector<std::string> PythonReads(const std::vector<std::string>& texts, const std::vector<bool>& strict);

}  // namespace QZChem::JSONTest
