/// \file
/// Earth orientation and leap seconds that stay current: the user's data
/// directory, the download of the IERS finals2000A file and the leap-second
/// file into it (checked by their readers, replaced atomically), what the
/// directory holds, and the newest cached Earth orientation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <satastro/eop.h>
#include <satastro/time.h>

namespace satastro {

/// The name of the Earth orientation file in the data directory.
inline constexpr const char* EOP_FILE_NAME = "finals2000A.all";
/// The name of the leap-second file in the data directory.
inline constexpr const char* LEAP_SECONDS_FILE_NAME = "leap-seconds.list";

/// The data directory: $SATASTRO_DATA_DIR when set and not empty, else
/// $XDG_DATA_HOME/satastro, else $HOME/.local/share/satastro ("" when none
/// of them is set).
std::string data_directory();

/// Where and how update_data downloads.
struct DataUpdateOptions {
  /// The finals2000A file (Bulletin A, with a year of predictions): ""
  /// takes $SATASTRO_EOP_URL, else the IERS Rapid Service's
  /// https://datacenter.iers.org/data/9/finals2000A.all.
  std::string eop_url;
  /// The leap-second file: "" takes $SATASTRO_LEAP_SECONDS_URL, else the
  /// IETF's https://www.ietf.org/timezones/data/leap-seconds.list.
  std::string leap_seconds_url;
  /// The directory: "" takes data_directory().
  std::string directory;
  /// The longest wait for a connection, and for data while it is stalled, s.
  long timeout_s = 30;
};

/// How the download of one file went.
struct DataFileUpdate {
  std::string name;       ///< finals2000A.all or leap-seconds.list
  std::string url;        ///< where it came from
  std::string path;       ///< where it is (or would have been) kept
  bool updated = false;   ///< the new file was checked and put in place
  std::string message;    ///< what was done, or why the old copy was kept
};

/// Downloads the Earth orientation and leap-second files into the data
/// directory.
///
/// Returned:
///  - one DataFileUpdate for each file, Earth orientation first.
///
/// Notes:
///  - Each file is fetched over HTTP(S) with libcurl (redirects followed, at
///    most 64 MiB, an HTTP status of 400 or more a failure), written beside
///    the old copy under a temporary name, read by its own reader
///    (EopTable::from_file, LeapSecondTable::from_file: a truncated or
///    wrong file fails there), and only then renamed over the old copy
///    (rename(2): a reader sees the old file or the new one, never a part).
///    On any failure the old copy is left as it was and the message says
///    why (the URL and curl's or the reader's words).
///  - The directory is created when missing.
///  - Throws satastro::error when there is no directory (none given and
///    none of the variables of data_directory set) or it cannot be made.
std::vector<DataFileUpdate> update_data(const DataUpdateOptions& options = {});

/// What the data directory holds: one file.
struct DataFileStatus {
  std::string name;             ///< finals2000A.all or leap-seconds.list
  std::string path;             ///< its path
  bool present = false;         ///< the file exists
  bool readable = false;        ///< its reader takes it
  std::string error;            ///< why not, when present and not readable
  long double first_mjd = 0.0L; ///< the first day it covers, MJD (UTC)
  long double last_mjd = 0.0L;  ///< the last day (of predictions, for finals2000A), MJD
  long double last_observed_mjd = 0.0L;  ///< finals2000A: the last day not predicted, MJD
  long double expiry_mjd = 0.0L;         ///< the leap-second file: its expiry, MJD
  long double age_days = 0.0L;  ///< days since the file was written
};

/// The files of a data directory ("" takes data_directory()), Earth
/// orientation first; absent files are listed with present false.
std::vector<DataFileStatus> data_status(const std::string& directory = "");

/// The Earth orientation table of the data directory, or nullptr when it
/// holds none (or none that reads).
///
/// Notes:
///  - Read at each call (a finals2000A file of 50 years takes some 20 ms);
///    outside its span the end values are held (EopOutside::Hold), so that
///    a moment past it is flagged in EopValues::held rather than refused.
///  - directory "" takes data_directory().
std::shared_ptr<const EopTable> cached_eop(const std::string& directory = "");

/// The source of UT1 and the pole of a table at a moment, for an output:
/// "finals2000A 2027-01-02" (the format and its last observed day),
/// followed by " (predicted)" for a moment of the predictions and " (held:
/// past the table's end)" / " (held: before the table's start)" outside
/// its span; "UTC (no data)" for no table.
std::string ut1_source(const EopTable* eop, const Time& t);

}  // namespace satastro
