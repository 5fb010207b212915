#pragma once
// The generic-data tag that records how a query molecule was made: an unsigned value
// under "__query_source" on the query molecule (1: built from a molecule's properties,
// 3: parsed from SMARTS).

namespace QZChem {

// The process-wide tag id of "__query_source", registered on the first call.
unsigned QZGetQuerySourceTag();

}  // namespace QZChem
