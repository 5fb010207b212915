/*
 * Hands out handlers built on first request and kept until the program ends, and flattens the
 * change counts of an object and its nested tag data into one list, using an explicit stack
 * instead of recursion.
 */
#include "chem/binary/internal/db_support.h"

#include <algorithm>
#include <memory>

#include "chem/model/tag_data.h"

namespace QZChem {

namespace {

std::unique_ptr<QZBinaryIOHandler> MakeHandler() {
  auto handler = std::make_unique<QZBinaryIOHandler>();
  QZBinaryIOHandler::SetupChemHandlers(*handler, true, false);
  return handler;
}

}  // namespace

const QZBinaryIOHandler& QZGetDBHandler(QZDBHandler which) {
  switch (which) {
    case QZDBHandler::ReadMol: {
      static const std::unique_ptr<QZBinaryIOHandler> handler = MakeHandler();
      return *handler;
    }
    case QZDBHandler::WriteMol: {
      static const std::unique_ptr<QZBinaryIOHandler> handler = MakeHandler();
      return *handler;
    }
    case QZDBHandler::ReadMCMol: {
      static const std::unique_ptr<QZBinaryIOHandler> handler = MakeHandler();
      return *handler;
    }
    case QZDBHandler::WriteMCMol:
      break;
  }
  // WriteMCMol and any value outside the enumerators end here, so a valid reference comes back in
  // every case.
  static const std::unique_ptr<QZBinaryIOHandler> handler = MakeHandler();
  return *handler;
}

// Appends to out without clearing it; an object without tag data adds just its own count.
void QZAppendDataFingerprint(const QZSystem::QZBase& object, std::vector<std::uint64_t>& out) {
  std::vector<const QZSystem::QZBase*> pending{&object};
  while (!pending.empty()) {
    const QZSystem::QZBase* next = pending.back();
    pending.pop_back();
    out.push_back(next->GetDataChangeCount());
    // Marks where this container's children begin, so the reversal leaves siblings already waiting
    // in place. Children A, B become B, A: A pops first, and its own children precede B.
    const std::size_t nested = pending.size();
    for (const QZSystem::QZBaseData* item : next->GetDataItems())
      if (item->GetTypeId() == QZSystem::QZTypeId<QZTagData>)
        pending.push_back(&static_cast<const QZSystem::QZBaseDataT<QZTagData>*>(item)->GetValue());
    // Containers are visited in item order.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(nested), pending.end());
  }
}

bool QZHasAnyData(const QZSystem::QZBase& object) { return !object.GetDataItems().empty(); }

}  // namespace QZChem
