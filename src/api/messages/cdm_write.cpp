/*
 * Turns a conjunction message into KVN or XML text, and builds such a message from the states of
 * two objects. Both writers first call layout, which checks the fields and flattens the message
 * into ordered rows of keyword, value, units and XML group, so a bad field throws before any text
 * is returned. The KVN writer prints the rows one after the other, while the XML writer opens and
 * closes elements wherever the group changes and so depends on the rows of a group being adjacent.
 * make_cdm works apart from them: it fills the message that a caller may complete and then hand to
 * either writer.
 */
#include <satastro/cdm.h>

#include <algorithm>
#include <cmath>

#include <satastro/error.h>
#include <satastro/unmathfn.h>

#include "internal/cdm_text.h"

namespace satastro {

namespace {

using namespace cdm_internal;

// ---- writing ----------------------------------------------------------------------

void no_break(const std::string& what, const std::string& text) {
  if (text.find_first_of("\r\n") != std::string::npos)
    throw error("cdm: " + what + " = " + quoted(text) + " holds a line break, which a line of KVN cannot");
}

// NaN and infinities must stop here, since shortest would otherwise put them in the message as
// words that read_real refuses.
std::string real(const std::string& what, long double x) {
  if (!std::isfinite(x)) throw error("cdm: " + what + " = " + shortest(x) + " is not a finite number");
  return shortest(x);
}

// The keywords of a message in the standard's order, as (keyword, value,
// units) rows, with the group of the XML form each belongs to.
struct Row {
  // For an object's rows the group past "metadata" is used directly as the XML element name. For
  // the relative rows only "relativeStateVector" matters, and "header" is not looked at by the
  // writers.
  std::string group, key, value, units;
};

bool in(const std::string& key, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (key == k) return true;
  return false;
}

// The XML group of a free keyword of an object. A keyword in neither list falls to
// additionalParameters, so an unknown one is still written. A new group name returned here must
// also be added to the group loop in layout, or its fields would be dropped silently.
std::string object_group(const std::string& key) {
  if (in(key, {"ORBIT_CENTER", "GRAVITY_MODEL", "ATMOSPHERIC_MODEL", "N_BODY_PERTURBATIONS", "SOLAR_RAD_PRESSURE",
               "EARTH_TIDES", "INTRACK_THRUST"}))
    return "metadata";
  if (in(key, {"TIME_LASTOB_START", "TIME_LASTOB_END", "RECOMMENDED_OD_SPAN", "ACTUAL_OD_SPAN", "OBS_AVAILABLE",
               "OBS_USED", "TRACKS_AVAILABLE", "TRACKS_USED", "RESIDUALS_ACCEPTED", "WEIGHTED_RMS"}))
    return "odParameters";
  return "additionalParameters";
}

// Comments are held apart from the rows because the two forms place them differently: the header
// comments follow the header in KVN but go inside relativeMetadataData in XML.
struct Layout {
  std::vector<std::string> header_comments;
  std::vector<Row> header, relative;
  std::array<std::vector<std::string>, 2> comments;
  std::array<std::vector<Row>, 2> objects;
};

Layout layout(const Cdm& c) {
  Layout l;
  const auto text = [&](const std::string& what, const std::string& v) {
    no_break(what, v);
    return v;
  };
  l.header.push_back({"header", "CREATION_DATE", text("creation_date", c.creation_date), ""});
  l.header.push_back({"header", "ORIGINATOR", text("originator", c.originator), ""});
  if (!c.message_for.empty()) l.header.push_back({"header", "MESSAGE_FOR", text("message_for", c.message_for), ""});
  l.header.push_back({"header", "MESSAGE_ID", text("message_id", c.message_id), ""});
  // hbr_m, when set, replaces an HBR comment already in the list, so the radius appears once: with
  // the comment "HBR = 10 [m]" and hbr_m = 15 only "HBR = 15 [m]" is written. Without hbr_m the
  // comment stays as it is.
  for (const std::string& comment : c.comments) {
    Field f{0, "COMMENT", comment, "", 0};
    long double ignored = 0.0L;
    bool is_hbr = false;
    try {
      // hbr_comment throws when the text starts as an HBR line but its radius cannot be read, as
      // in "HBR = ten". That is no reason to refuse writing, so such a line is kept as an ordinary
      // comment.
      is_hbr = hbr_comment(f, ignored);
    } catch (const error&) {
      is_hbr = false;
    }
    if (!(is_hbr && c.hbr_m)) l.header_comments.push_back(text("comment", comment));
  }
  if (c.hbr_m) l.header_comments.push_back("HBR = " + real("hbr_m", *c.hbr_m) + " [m]");
  l.relative.push_back({"relativeMetadataData", "TCA", text("tca", c.tca), ""});
  l.relative.push_back({"relativeMetadataData", "MISS_DISTANCE", real("miss_distance_m", c.miss_distance_m), "m"});
  if (c.relative_speed_mps)
    l.relative.push_back({"relativeMetadataData", "RELATIVE_SPEED", real("relative_speed_mps", *c.relative_speed_mps), "m/s"});
  const char* rtn[3] = {"R", "T", "N"};
  if (c.relative_position_rtn_m)
    for (int k = 0; k < 3; ++k)
      l.relative.push_back({"relativeStateVector", std::string("RELATIVE_POSITION_") + rtn[k],
                            real("relative_position_rtn_m", (*c.relative_position_rtn_m)[k]), "m"});
  if (c.relative_velocity_rtn_mps)
    for (int k = 0; k < 3; ++k)
      l.relative.push_back({"relativeStateVector", std::string("RELATIVE_VELOCITY_") + rtn[k],
                            real("relative_velocity_rtn_mps", (*c.relative_velocity_rtn_mps)[k]), "m/s"});
  for (const CdmField& f : c.other)
    l.relative.push_back({"relativeMetadataData", text("keyword", f.keyword), text(f.keyword, f.value), f.units});
  // The method is written only along with a probability; set alone, it is left out.
  if (c.collision_probability) {
    l.relative.push_back({"relativeMetadataData", "COLLISION_PROBABILITY",
                          real("collision_probability", *c.collision_probability), ""});
    if (!c.collision_probability_method.empty())
      l.relative.push_back({"relativeMetadataData", "COLLISION_PROBABILITY_METHOD",
                            text("collision_probability_method", c.collision_probability_method), ""});
  }
  for (int n = 0; n < 2; ++n) {
    const CdmObject& o = c.objects[n];
    auto& rows = l.objects[n];
    for (const std::string& comment : o.comments) l.comments[n].push_back(text("comment", comment));
    // The label comes from the place in the array, not from the object's own field, so the first
    // segment is OBJECT1 whatever that field holds.
    rows.push_back({"metadata", "OBJECT", n == 0 ? "OBJECT1" : "OBJECT2", ""});
    rows.push_back({"metadata", "OBJECT_DESIGNATOR", text("designator", o.designator), ""});
    rows.push_back({"metadata", "CATALOG_NAME", text("catalog_name", o.catalog_name), ""});
    rows.push_back({"metadata", "OBJECT_NAME", text("name", o.name), ""});
    rows.push_back({"metadata", "INTERNATIONAL_DESIGNATOR", text("international_designator", o.international_designator), ""});
    rows.push_back({"metadata", "EPHEMERIS_NAME", text("ephemeris_name", o.ephemeris_name), ""});
    rows.push_back({"metadata", "COVARIANCE_METHOD", text("covariance_method", o.covariance_method), ""});
    rows.push_back({"metadata", "MANEUVERABLE", text("maneuverable", o.maneuverable), ""});
    rows.push_back({"metadata", "REF_FRAME", text("ref_frame", o.ref_frame), ""});
    // Going group by group makes each group's rows contiguous while keeping their given order
    // within it. OBS_USED, GRAVITY_MODEL, CD_AREA_OVER_MASS come out as GRAVITY_MODEL, OBS_USED,
    // CD_AREA_OVER_MASS. Without this cdm_xml would open the same element more than once.
    for (const std::string group : {"metadata", "odParameters", "additionalParameters"})
      for (const CdmField& f : o.other)
        if (object_group(f.keyword) == group)
          rows.push_back({group, text("keyword", f.keyword), text(f.keyword, f.value), f.units});
    const char* xyz[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) rows.push_back({"stateVector", xyz[k], real("position_km", o.position_km[k]), "km"});
    for (int k = 0; k < 3; ++k)
      rows.push_back({"stateVector", std::string(xyz[k]) + "_DOT", real("velocity_kms", o.velocity_kms[k]), "km/s"});
    // A row count outside 6 to 9 is pulled to the nearer bound. Only the lower triangle is read,
    // giving 21 terms for 6 rows and 45 for 9; values above the diagonal have no effect.
    const int size = std::clamp(o.covariance_rows, 6, 9);
    for (int row = 0; row < size; ++row)
      for (int col = 0; col <= row; ++col)
        rows.push_back({"covarianceMatrix", term_name(row, col), real("covariance", o.covariance[row][col]),
                        term_units(row, col)});
  }
  for (const Row& r : l.header)
    if (r.value.empty() && r.key != "MESSAGE_FOR") throw error("cdm: " + r.key + " is empty");
  // Keywords and units as both forms can hold them.
  for (const std::vector<Row>* rows : {&l.relative, &l.objects[0], &l.objects[1]})
    for (const Row& r : *rows) {
      // xml_leaf writes the keyword unescaped as an element name, so this check is what keeps free
      // keywords from breaking the markup.
      if (!is_keyword(r.key)) throw error("cdm: the keyword " + quoted(r.key) + " is not capitals, digits and '_'");
      if (r.units.find_first_of("[]\r\n") != std::string::npos)
        throw error("cdm: " + r.key + ": the units " + quoted(r.units) + " hold a bracket or a line break");
    }
  return l;
}

// One line of KVN; a value that would not read back as itself (blanks at
// its ends, a final ']' without units) is refused.
std::string kvn_line(const std::string& key, const std::string& value, const std::string& units) {
  if (!value.empty() && (is_space(value.front()) || is_space(value.back())))
    throw error("cdm: " + key + " = " + quoted(value) + " begins or ends with a blank, which KVN does not keep");
  if (units.empty() && !value.empty() && value.back() == ']')
    throw error("cdm: " + key + " = " + quoted(value) + " ends with ']', which KVN reads as units");
  std::string line = key;
  // Padding lines up the equals signs: "TCA" gets 33 blanks. A keyword of 36 characters or more is
  // written whole, without padding.
  if (line.size() < 36) line.append(36 - line.size(), ' ');
  line += " = " + value;
  if (!units.empty()) line += " [" + units + "]";
  return line + "\n";
}

// One pass over the input, so the '&' of an entity just added is not escaped again. The double
// quote is included because units are written inside a quoted attribute.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string xml_leaf(int indent, const std::string& key, const std::string& value, const std::string& units) {
  return std::string(static_cast<std::size_t>(indent), ' ') + "<" + key +
         (units.empty() ? "" : " units=\"" + escaped(units) + "\"") + ">" + escaped(value) + "</" + key + ">\n";
}

// There is no guard for a zero vector: its components become 0/0, NaN, which make_cdm tests for
// afterwards.
Vec3 unit(const Vec3& v) {
  const long double n = xm::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / n, v[1] / n, v[2] / n};
}

}  // namespace

std::string cdm_kvn(const Cdm& cdm) {
  const Layout l = layout(cdm);
  // The version is not among layout's rows, so it needs its own check.
  no_break("version", cdm.version);
  std::string out = kvn_line("CCSDS_CDM_VERS", cdm.version, "");
  for (const Row& r : l.header) out += kvn_line(r.key, r.value, r.units);
  for (const std::string& c : l.header_comments) out += "COMMENT " + c + "\n";
  for (const Row& r : l.relative) out += kvn_line(r.key, r.value, r.units);
  for (int n = 0; n < 2; ++n) {
    bool commented = false;
    for (const Row& r : l.objects[n]) {
      out += kvn_line(r.key, r.value, r.units);
      // The object's comments go right after its OBJECT line, so that they fall within that
      // object's section. The flag prevents a repeat if a free field is also named OBJECT.
      if (r.key == "OBJECT" && !commented) {
        for (const std::string& c : l.comments[n]) out += "COMMENT " + c + "\n";
        commented = true;
      }
    }
  }
  return out;
}

std::string cdm_xml(const Cdm& cdm) {
  const Layout l = layout(cdm);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cdm id=\"CCSDS_CDM_VERS\" version=\"" +
                    escaped(cdm.version) + "\">\n  <header>\n";
  for (const Row& r : l.header) out += xml_leaf(4, r.key, r.value, r.units);
  out += "  </header>\n  <body>\n    <relativeMetadataData>\n";
  for (const std::string& c : l.header_comments) out += xml_leaf(6, "COMMENT", c, "");
  bool in_state = false;
  for (const Row& r : l.relative) {
    // Consecutive state rows share one relativeStateVector element, opened at the first and closed
    // at the next row of another group, or after the loop when they come last.
    const bool state = r.group == "relativeStateVector";
    if (state && !in_state) out += "      <relativeStateVector>\n";
    if (!state && in_state) out += "      </relativeStateVector>\n";
    in_state = state;
    out += xml_leaf(state ? 8 : 6, r.key, r.value, r.units);
  }
  if (in_state) out += "      </relativeStateVector>\n";
  out += "    </relativeMetadataData>\n";
  for (int n = 0; n < 2; ++n) {
    out += "    <segment>\n      <metadata>\n";
    for (const std::string& c : l.comments[n]) out += xml_leaf(8, "COMMENT", c, "");
    std::string group = "metadata";
    bool in_data = false;
    for (const Row& r : l.objects[n]) {
      // The first change of group closes metadata and opens data, which then stays open; later
      // changes only swap the inner element. From metadata to stateVector this writes </metadata>,
      // <data>, <stateVector>; on to covarianceMatrix, </stateVector>, <covarianceMatrix>.
      if (r.group != group) {
        if (group != "metadata") out += "        </" + group + ">\n";
        if (!in_data) {
          out += "      </metadata>\n      <data>\n";
          in_data = true;
        }
        group = r.group;
        out += "        <" + group + ">\n";
      }
      out += xml_leaf(group == "metadata" ? 8 : 10, r.key, r.value, r.units);
    }
    if (group != "metadata") out += "        </" + group + ">\n";
    out += in_data ? "      </data>\n" : "      </metadata>\n";
    out += "    </segment>\n";
  }
  out += "  </body>\n</cdm>\n";
  return out;
}

Cdm make_cdm(const Time& tca, const CdmObject& primary, const CdmObject& secondary, const std::string& originator,
             const std::string& message_id, const Time* creation) {
  const std::string who = "make_cdm";
  for (const CdmObject* o : {&primary, &secondary})
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(o->position_km[k]) || !std::isfinite(o->velocity_kms[k]))
        throw error(who + ": the state of " + o->object + " is not finite");
  Cdm c;
  c.creation_date = (creation ? *creation : tca).iso_utc(3);
  c.creation_date.pop_back();  // the 'Z'
  c.originator = originator;
  c.message_id = message_id;
  c.tca = tca.iso_utc(3);
  c.tca.pop_back();
  c.objects = {primary, secondary};
  c.objects[0].object = "OBJECT1";
  c.objects[1].object = "OBJECT2";
  Vec3 dr{}, dv{};
  for (int k = 0; k < 3; ++k) {
    // Secondary minus primary, from km to m: x of 7000 and 7000.2 km give +200 m. Swapping the
    // arguments flips these signs.
    dr[k] = (secondary.position_km[k] - primary.position_km[k]) * 1000.0L;
    dv[k] = (secondary.velocity_kms[k] - primary.velocity_kms[k]) * 1000.0L;
  }
  const Vec3& r = primary.position_km;
  const Vec3& v = primary.velocity_kms;
  // R points along the primary's position, N along r x v, and T = N x R completes the right-handed
  // set. With r = (7000, 0, 0) and v = (0, 7.5, 0), R is x, N is z and T is y.
  const Vec3 R = unit(r);
  const Vec3 N = unit({r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]});
  const Vec3 T = {N[1] * R[2] - N[2] * R[1], N[2] * R[0] - N[0] * R[2], N[0] * R[1] - N[1] * R[0]};
  const auto along = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  c.miss_distance_m = xm::sqrt(along(dr, dr));
  c.relative_speed_mps = xm::sqrt(along(dv, dv));
  // A zero position, or a velocity parallel to it, leaves no RTN axes. One component is enough to
  // test, as all three are divided by the same zero length. The relative state then stays unset
  // and is not written, while the distance and speed, which need no axes, remain.
  if (std::isfinite(R[0]) && std::isfinite(N[0])) {
    c.relative_position_rtn_m = Vec3{along(dr, R), along(dr, T), along(dr, N)};
    // The plain velocity difference projected on the axes; no term for the rotation of the RTN
    // axes is taken off, so its length equals relative_speed_mps.
    c.relative_velocity_rtn_mps = Vec3{along(dv, R), along(dv, T), along(dv, N)};
  }
  return c;
}

}  // namespace satastro
