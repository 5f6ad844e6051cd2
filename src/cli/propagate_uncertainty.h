// propagate with the uncertainty of its states: the covariance carried with
// each state (--covariance, --covariance-file), the state transition matrix
// (--stm), and the states as a CCSDS orbit ephemeris message (--format oem).
#pragma once

#include <string>
#include <vector>

#include <satastro/propagator.h>

#include "app.h"

namespace satastro::cli {

/// The options of the states' uncertainty.
struct UncertaintyArgs {
  std::string covariance;       ///< R,T,N,RD,TD,ND sigmas, km and km/s ("" none)
  std::string covariance_file;  ///< an OPM whose covariance is the start's ("" none)
  bool stm = false;             ///< write the state transition matrix with each state
};

/// Whether the run takes this path: a covariance, the matrix, or --format oem.
bool wants_uncertainty(const UncertaintyArgs& u, const Common& c);

/// One orbit's states at the moments, with the covariance and the matrix
/// asked for, written as rows (text, CSV, JSON) or as an OEM.
///
/// Given:
///  - columns: the columns of a state's row (utc, t_s, the state), title the
///    table's; offset_s: each moment's seconds from the start as formed.
///  - object: the object's name ("" none), for the OEM.
void run_uncertain(Context& cx, const UncertaintyArgs& u, Propagator& propagator, const State& start,
                   const std::vector<Time>& at, const std::vector<long double>& offset_s, const Columns& columns,
                   const std::string& title, int iso_decimals, const std::string& object);

/// Adds --covariance, --covariance-file and --stm to propagate.
void add_uncertainty_options(CLI::App* sub, UncertaintyArgs& u);

}  // namespace satastro::cli
