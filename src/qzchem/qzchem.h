#pragma once
// The toolkit in one include: #include <qzchem/qzchem.h>. Each area has its own entry
// header beside this one (qzchem/model.h, perceive.h, smiles.h, io.h, search.h,
// errors.h, desalt.h) for code that wants less. The names are those of the headers
// behind them: QZChem::QZGraphMol, QZChem::QZReadSmiles, QZChem::qzmolistream, ...
//
//   #include <qzchem/qzchem.h>
//
//   QZSystem::QZGlobalErrorHandler.SetFatalOnError(false);  // bad input must not end the program
//   QZChem::QZGraphMol mol;
//   QZSystem::QZErrorCapture capture;                      // this thread's messages, kept
//   if (QZChem::QZReadSmiles(*mol, "c1ccccc1O phenol")) {
//     std::string smiles;
//     QZChem::QZWriteCanonicalSmiles(smiles, *mol);
//   } else {
//     std::cerr << "cannot read: " << capture.Text() << '\n';
//   }
//
// Errors
// ------
// Calls answer bool (or a code, such as QZWriteMolecule's QZWriteCode); bad input is
// not thrown (the desalter is the exception: it throws the exceptions of
// desalt/desalt_error.h for unusable pattern files). Why a call failed is reported as
// text through the process-wide error handler, QZSystem::QZGlobalErrorHandler
// (system/error_handler.h), which prints to standard error and counts by level.
//
//  - The handler's error-is-fatal switch is on by default: a message of level Error
//    then ends the process with status 1. A program that wants to go on after bad
//    input calls QZGlobalErrorHandler.SetFatalOnError(false) once at start (the Python
//    modules do so when they load); Errors are then printed as Warnings.
//  - Most reasons (a SMILES that does not parse, a record that cannot be read) are
//    Warnings. Molecule input streams skip unreadable records with a warning and count
//    them (qzmolistream::GetErrorCount); reading gives false only at the end of input.
//  - SetLevel sets the calling thread's threshold: messages below it are dropped.
//  - A QZSystem::QZErrorCapture (system/error_capture.h) keeps the calling thread's
//    messages while it lives instead of printing them: Messages() or Text() give the
//    reasons of a failed call, Deliver() prints them after all. A captured Error never
//    ends the process.
//
// Threads
// -------
//  - A graph or multi-conformer molecule (QZGraphMol, QZMol, QZGraphMolecule, or one the
//    factories make of kind 1 or 2) belongs to no thread: it may be made on one thread
//    and read or changed on another, by one thread at a time. Perception writes flags
//    into the molecule, so it counts as a change.
//  - The small pooled objects (iterators from GetAtoms, GetBonds, ..., the matches of
//    QZSubSearch::Match, compact molecules of factory kind 3, mini_mol.h) may be passed
//    to another thread and freed there, also after the thread that made them ended; like
//    a molecule, each is used by one thread at a time.
//  - A molecule stream (qzmolistream, qzmolostream) is used by one thread at a time;
//    give each thread its own. QZReadMoleculeFromString and QZWriteMoleculeToString
//    (chem/io/mol_string.h) keep one stream pair per thread and may run anywhere.
//  - A QZSubSearch and a QZDESALT::Desalter are built once and then shared: any number
//    of threads may match or desalt with one at the same time; changing a matcher
//    (InitSmarts, SetMatchLimit) must not overlap another call on it.
//  - The error handler is shared; its threshold is per thread, its switch and counters
//    are process-wide. A QZErrorCapture keeps only its own thread's messages and ends on
//    the thread that made it.

#include "qzchem/desalt.h"
#include "qzchem/errors.h"
#include "qzchem/io.h"
#include "qzchem/model.h"
#include "qzchem/perceive.h"
#include "qzchem/search.h"
#include "qzchem/smiles.h"
