// CIF text read into gemmi's document. gemmi's grammar is slow to compile: the readers that
// work on a whole document (the header, components, the mmCIF writer's stored header) share
// this one instantiation of it with its own actions.

#include <string>

#include <gemmi/cif.hpp>

#include "chem/cif/internal/gemmi_document.h"

namespace QZChem {

namespace cif = gemmi::cif;

cif::Document QZReadCIFDocument(const std::string& text) { return cif::read_memory(text.data(), text.size(), "string"); }

}  // namespace QZChem
