// The screened search as a caller writes it, shared by the search tests: molecules read
// from SMILES with their screens, a query's matcher and the screens of the creators that
// accept it, and the loop that drops each molecule whose usable stored screen lacks a
// query bit and matches the rest.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chem/model/graph_mol.h"
#include "chem/model/mol_handle.h"
#include "chem/screen/screen_creator_inputs.h"
#include "chem/screen/screen_query_files.h"
#include "chem/screen/screen_registry.h"
#include "chem/search/sub_search.h"
#include "chem/search/sub_search_screen.h"
#include "system/base.h"
#include "system/error_capture.h"
#include "system/iterator.h"

namespace QZChem::Testing {
using Hits = std::vector<std::size_t>;

inline const QZScreenCreators& Creators() { return QZGetSubSearchScreenRegistry().GetCreators(); }

// The molecule read from SMILES, prepared for screening, with the screens of the
// creators given by type id: the Molecule screen (id 1) as its primary screen, the others
// as generic data under their type's name.
inline QZGraphMol ScreenedMolecule(const std::string& smiles, const std::vector<std::int32_t>& typeIds = {1, 2, 3}) {
  QZGraphMol mol;
  EXPECT_TRUE(QZReadSmiles(*mol, smiles)) << smiles;
  Creators().front()->PrepareMolecule(*mol);
  for (const std::int32_t id : typeIds) {
    const QZSubSearchScreenCreatorBase& creator = *QZGetSubSearchScreenRegistry().GetCreator(id);
    QZSubSearchScreen screen;
    EXPECT_TRUE(creator.ScreenMolecule(screen, *mol)) << smiles;
    if (id == 1)
      mol->SetData(QZGetPrimaryScreenTagId(), QZPrimarySubSearchScreen(screen));
    else
      mol->SetData(creator.GetScreenType().GetName().c_str(), screen);
  }
  return mol;
}

// used for a search (a type and that type's bit count) and those that may not.
inline std::vector<const QZSubSearchScreen*> StoredScreens(const QZMolBase& mol) {
  std::vector<const QZSubSearchScreen*> screens;
  const std::unique_ptr<QZSystem::QZIterBase<QZSystem::QZBaseData>> items(mol.GetDataIter());
  for (; items->IsValid(); items->Next()) {
    const QZSystem::QZBaseData* item = items->Target();
    if (item->GetTypeId() == QZSystem::QZTypeId<QZPrimarySubSearchScreen>)
      screens.insert(screens.begin(),
                     &static_cast<const QZSystem::QZBaseDataT<QZPrimarySubSearchScreen>*>(item)->GetValue());
    else if (item->GetTypeId() == QZSystem::QZTypeId<QZSubSearchScreen>)
      screens.push_back(&static_cast<const QZSystem::QZBaseDataT<QZSubSearchScreen>*>(item)->GetValue());
  }
  return screens;
}

// The molecule's screen of the type, when it has one that holds the type's bit count.
inline const QZSubSearchScreen* UsableScreen(const QZMolBase& mol, const QZSubSearchScreenType& type) {
  for (const QZSubSearchScreen* screen : StoredScreens(mol))
    if (screen->GetScreenType() == &type && screen->GetSize() == static_cast<std::uint64_t>(type.GetNumBits()))
      return screen;
  return nullptr;
}

// Whether every bit of the query's screen is in the molecule's.
inline bool Covers(const QZSubSearchScreen& mol, const QZSubSearchScreen& query) {
  const std::uint32_t* m = mol.GetWords();
  const std::uint32_t* q = query.GetWords();
  for (std::size_t w = 0; w < query.GetNumWords(); ++w)
    if ((q[w] & ~m[w]) != 0) return false;
  return true;
}

// A query as the search uses it: its matcher and the screens of the creators that
// accept it, in registry order (none when no creator does).
struct ScreenedQuery {
  explicit ScreenedQuery(const std::string& smarts) : matcher(smarts.c_str()) {
    QZSystem::QZErrorCapture quiet;
    for (const auto& creator : Creators())
      if (std::optional<QZSubSearchScreen> screen = Testing::QueryScreen(*creator, smarts)) screens.push_back(*screen);
  }
  QZSubSearch matcher;
  std::vector<QZSubSearchScreen> screens;
};

// The hits among mols[first], mols[first + step], ...: testing the first accepting
// creator's screen, every accepting creator's screen, or none (the unscreened matcher).
enum class Screens { None, First, All };
inline Hits Search(const std::vector<QZGraphMol>& mols, const ScreenedQuery& query, Screens use, std::size_t first = 0,
            std::size_t step = 1) {
  std::size_t used = use == Screens::None ? 0 : query.screens.size();
  if (use == Screens::First) used = std::min<std::size_t>(used, 1);
  Hits hits;
  for (std::size_t i = first; i < mols.size(); i += step) {
    bool passed = true;
    for (std::size_t s = 0; s < used && passed; ++s) {
      const QZSubSearchScreen* stored = UsableScreen(*mols[i], *query.screens[s].GetScreenType());
      passed = stored == nullptr || Covers(*stored, query.screens[s]);
    }
    if (passed && query.matcher.SingleMatch(*mols[i])) hits.push_back(i);
  }
  return hits;
}

// The molecules that some screen of the query drops.
inline std::size_t ScreenedOut(const std::vector<QZGraphMol>& mols, const ScreenedQuery& query) {
  std::size_t out = 0;
  for (const QZGraphMol& mol : mols)
    for (const QZSubSearchScreen& screen : query.screens)
      if (const QZSubSearchScreen* stored = UsableScreen(*mol, *screen.GetScreenType());
          stored != nullptr && !Covers(*stored, screen)) {
        ++out;
        break;
      }
  return out;
}

inline std::vector<std::string> SampleQueries(std::size_t take) {
  std::vector<Testing::QueryText> all;
  Testing::AddFunctionalGroupQueries(all);
  Testing::AddRLewisQueries(all);
  std::vector<std::string> smarts;
  for (const std::size_t i : Testing::Sample(all.size(), take, 62)) smarts.push_back(all[i].smarts);
  return smarts;
}

inline std::vector<QZGraphMol> SampleMolecules(std::size_t take) {
  const std::vector<std::string> nci = Testing::NciSmiles();
  EXPECT_GT(nci.size(), 4000u) << "rdkit-data is missing";
  std::vector<QZGraphMol> mols;
  QZSystem::QZErrorCapture quiet;
  for (const std::size_t i : Testing::Sample(nci.size(), take, 60)) mols.push_back(ScreenedMolecule(nci[i]));
  return mols;
}

}  // namespace QZChem::Testing
