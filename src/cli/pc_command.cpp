// pc: the probability of collision of the two objects of a conjunction
// data message (KVN or XML) at its TCA, by Foster's integral, Chan's series
// or Alfano's maximum, with the flags of a short encounter's assumptions.
#include "pc_command.h"

#include <memory>
#include <string>

#include <satastro/cdm.h>
#include <satastro/probability.h>

namespace satastro::cli {

namespace {

struct PcArgs {
  std::string cdm, hbr, method = "foster", repair = "clip";
  bool project_miss = false;
};

void run_pc(Context& cx, const PcArgs& a) {
  const Cdm cdm = for_argument("--cdm", [&] { return read_cdm_file(a.cdm); });
  long double hbr = 0.0L;
  if (!a.hbr.empty()) {
    hbr = parse_real(a.hbr, "--hbr");
    if (!(hbr > 0.0L)) throw BadInput("--hbr", "'" + a.hbr + "' is not a radius > 0 (m)");
  } else if (cdm.hbr_m) {
    hbr = *cdm.hbr_m;
  } else {
    throw BadInput("--hbr", "the message " + a.cdm + " has no \"COMMENT HBR = ...\" line: give the hard-body radius, m");
  }
  PcOptions options;
  options.method = for_argument("--method", [&] { return pc_method_from_name(a.method); });
  options.repair = a.repair == "refuse" ? CovarianceRepair::Refuse : CovarianceRepair::Clip;
  options.project_miss = a.project_miss;
  const PcResult r = for_argument("--cdm", [&] {
    return collision_probability(encounter_object(cdm.objects[0]), encounter_object(cdm.objects[1]), hbr, options);
  });
  std::string flags;
  for (const PcFlag f : r.flags) flags += std::string(flags.empty() ? "" : ";") + pc_flag_name(f);
  if (cx.format.format() == Format::Json) {
    std::string list;
    for (const PcFlag f : r.flags) list += std::string(list.empty() ? "\"" : ",\"") + pc_flag_name(f) + "\"";
    cx.sink.write("{\"pc\":" + cx.format.real(r.pc, "pc") + ",\"method\":\"" + pc_method_name(r.method) +
                  "\",\"miss_m\":" + cx.format.real(r.plane.miss_m, "miss_m") + ",\"vrel_mps\":" +
                  cx.format.real(r.plane.vrel_mps, "vrel_mps") + ",\"flags\":[" + list + "]}\n");
    return;
  }
  const Columns columns{{"pc", "probability of collision", "", false},
                        {"method", "method", "", true},
                        {"hbr_m", "hard-body radius", "m", false},
                        {"miss_m", "miss distance", "m", false},
                        {"vrel_mps", "relative speed", "m/s", false},
                        {"sigma_major_m", "sigma major (encounter plane)", "m", false},
                        {"sigma_minor_m", "sigma minor (encounter plane)", "m", false},
                        {"encounter_s", "encounter duration", "s", false},
                        {"flags", "flags", "", true}};
  const Row row{r.pc,
                std::string(pc_method_name(r.method)),
                r.hbr_m,
                r.plane.miss_m,
                r.plane.vrel_mps,
                r.plane.sigma_major_m,
                r.plane.sigma_minor_m,
                r.plane.encounter_s,
                flags.empty() ? std::string("none") : flags};
  cx.emit("collision probability of " + cdm.objects[0].designator + " and " + cdm.objects[1].designator + " at " +
              cdm.tca,
          columns, {row}, true);
}

}  // namespace

void add_pc_command(CLI::App& app, Common& common, Action& action) {
  auto* sub = app.add_subcommand(
      "pc", "probability of collision of the two objects of a conjunction data message (CCSDS CDM, KVN or XML)");
  auto a = std::make_shared<PcArgs>();
  sub->add_option("--cdm", a->cdm, "the message: its objects' states and RTN covariances at the TCA")
      ->type_name("FILE")
      ->required();
  sub->add_option("--hbr", a->hbr, "hard-body radius, m (default: the message's \"COMMENT HBR = ...\" line)")
      ->type_name("M");
  sub->add_option("--method", a->method,
                  "foster (the integral over the hard-body circle), chan (series) or alfano-max (the maximum over "
                  "the covariance's size)")
      ->check(CLI::IsMember({"foster", "chan", "alfano-max"}))
      ->default_str("foster");
  sub->add_option("--npd", a->repair,
                  "a covariance that is not positive semidefinite: clip (its negative eigenvalues to 0, flagged "
                  "covariance_repaired) or refuse")
      ->check(CLI::IsMember({"clip", "refuse"}))
      ->default_str("clip");
  sub->add_flag("--project-miss", a->project_miss,
                "the miss normal to the relative velocity instead of the whole relative position at the TCA");
  add_common(sub, common, OUTPUT);
  sub->callback([&action, a] { action = [a](Context& cx) { run_pc(cx, *a); }; });
}

}  // namespace satastro::cli
