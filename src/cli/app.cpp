/*
 * Builds each output table as a single string for the sink, and attaches the shared options to a
 * subcommand by a bit mask. The options are bound to the fields of the caller's Common, so CLI11
 * writes into that object while parsing and it must outlive the parse. The texts of --scale and
 * --ut1 are taken as they come and get their real check afterwards, in Common::check().
 */
#include "app.h"

namespace satastro::cli {

void Context::emit(const std::string& title, const Columns& columns, const std::vector<Row>& rows, bool record) {
  std::string text = format.header(title, columns, record);
  // k == 0 marks the first row for the formatter; with no rows the header goes out alone.
  for (std::size_t k = 0; k < rows.size(); ++k) text += format.row(columns, rows[k], record, k == 0);
  sink.write(text);
}

void add_common(CLI::App* sub, Common& common, unsigned groups) {
  if (groups & OUTPUT) {
    // The first matching bit of OMM_JSON, OEM and CDM decides both the help text and the accepted
    // names, so a mask holding two of them offers only the first.
    sub->add_option("--format", common.format,
                    (groups & OMM_JSON) ? "output format: text (aligned, with units), csv, json (one object a line), "
                                          "or omm-json (the sets as an OMM JSON array)"
                    : (groups & OEM)    ? "output format: text (aligned, with units), csv, json (one object a line), "
                                          "or oem (a CCSDS orbit ephemeris message, KVN)"
                    : (groups & CDM)    ? "output format: text (aligned, with units), csv, json (one object a line), "
                                          "or cdm (a conjunction data message, KVN, for each approach)"
                                        : "output format: text (aligned, with units), csv, or json (one object a line)")
        ->check((groups & OMM_JSON) ? CLI::IsMember({"text", "csv", "json", "omm-json"})
                : (groups & OEM)    ? CLI::IsMember({"text", "csv", "json", "oem"})
                : (groups & CDM)    ? CLI::IsMember({"text", "csv", "json", "cdm"})
                                    : CLI::IsMember({"text", "csv", "json"}))
        ->default_str("text");
    // default_str changes only what the help shows: the working value is the initializer of
    // Common::digits, so both have to be edited together.
    sub->add_option("--digits", common.digits, "significant digits of the numbers, 1 to 21 (21: every bit of 80-bit reals)")
        ->check(whole_number(1, 21))
        ->default_str("12");
    sub->add_option("-o,--output", common.output,
                    "write to FILE instead of standard output: a regular file (a link's target) through a temporary "
                    "file beside it, renamed when complete, its mode kept; a device or FIFO directly")
        ->type_name("FILE")
        ->check(CLI::Validator(
            [](std::string& file) {
              // In CLI11 an empty result means accepted. An empty name is refused because
              // Common::output uses "" for standard output.
              return file.empty() ? std::string("an empty file name: give a FILE, or no -o for standard output")
                                  : std::string();
            },
            "FILE"));
  }
  if (groups & MOMENTS) {
    sub->add_option("--scale", common.scale, "time scale of the moments given: utc, tt or tdb")->default_str("utc");
    sub->add_flag("--mjd", common.mjd, "moments given as Modified Julian Dates (days) in the --scale instead of ISO 8601");
    sub->add_option("--leap-seconds", common.leap_seconds,
                    "leap-seconds.list file (IERS/NTP format) for UTC (default: $SATASTRO_LEAP_SECONDS, "
                    "/usr/share/zoneinfo/leap-seconds.list or the built-in table)")
        ->type_name("FILE");
  }
  if (groups & UT1) {
    // Stays text here, so that Common::check() can tell an absent option from a given 0.
    sub->add_option("--ut1", common.ut1_text, "UT1 - UTC, s (default 0), for sidereal time and the terrestrial system")
        ->type_name("SECONDS");
  }
  if (groups & THREADS) {
    sub->add_option("--threads", common.threads, "threads for several sets, and for the steps of one orbit (propagate), at most 1024 (default 0: every core)")
        ->check(whole_number(0, Common::THREADS_MOST))
        ->type_name("N");
  }
  if (groups & PROGRESS) {
    sub->add_flag("-q,--quiet", common.quiet, "no progress bar on standard error");
  }
}

}  // namespace satastro::cli
