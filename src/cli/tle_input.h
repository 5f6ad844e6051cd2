// Two-line sets from a file for the subcommands that read them: the file
// read whole within the bounds of a catalogue (tle, propagate, events,
// passes and look), the sets of one
// run that stops at a bad one prepared (look; events and passes read it as
// a catalogue, catalogue_run.h), and their states in the fixed system.
#pragma once

#include <string>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/time.h>

#include "args.h"

namespace satastro::cli {

/// The name of a --tle file in messages: its path, or "standard input"
/// for "-".
std::string tle_source_name(const std::string& path);

/// The whole of an input of two-line sets (or, with omm, of OMMs) for
/// every subcommand that reads one: a file, or '-' for standard input, read
/// in blocks and refused once a line passes 64 KiB (not for omm: OMM's
/// JSON and XML are often one line) or the whole 256 MiB.
///
/// Notes:
///  - Throws BadInput naming "ARGUMENT PATH" for a file that cannot be
///    opened (with the system's reason) or read and for a directory,
///    ARGUMENT for a standard input closed when the program started, and
///    the input (tle_source_name) for a line or a whole past its bound.
std::string read_input(const std::string& path, const std::string& argument, const Common& c, bool omm = false);

/// The sets of a --tle file, each with SGP4/SDP4 prepared (the library's
/// default gravity and mode), in the file's order.
///
/// Notes:
///  - Throws BadInput naming the file (tle_source_name) for a set the
///    two-line reader refuses, for a file of no set, and for a set whose
///    model fails at its epoch ("set K (NUMBER): the model's message").
std::vector<Sgp4> read_sgp4_sets(const std::string& path, const Common& c);

/// SGP4's state at t in the fixed system of J2000.0: the TEME state turned
/// by the exact rotation of the moment, frame_matrix(Frame::TEME,
/// Frame::Fixed, t).
///
/// Notes:
///  - Throws satastro::error as Sgp4::at (a model error at t).
State sgp4_fixed_at(const Sgp4& s, const Time& t);

}  // namespace satastro::cli
