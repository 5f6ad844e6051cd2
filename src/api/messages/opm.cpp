// Orbit Parameter Messages: the KVN form turned into the tree of the XML
// form (each keyword to its block), one interpreter for both, the writers.
#include <satastro/opm.h>

#include <initializer_list>
#include <utility>

#include <satastro/error.h>

#include "internal/odm_text.h"

namespace satastro {

namespace {

using namespace odm_internal;

// The code after a call of R.fail() counts on its not returning: a keyword of no block, for one,
// would go on to index blocks() with -1.
const Reader R{"parse_opm"};

// Positions take entries 0 to 2 and velocities 3 to 5, so the velocity of axis k is at k + 3, in
// both tables.
const char* const AXES[6] = {"X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT"};
const char* const AXIS_UNITS[6] = {"km", "km", "km", "km/s", "km/s", "km/s"};

// The blocks of the data, in their order, and the keywords of each.
struct BlockKeys {
  // The element's name in the XML form, also used to name the block in the faults of the KVN form.
  const char* tag;
  std::vector<std::pair<const char*, const char*>> keys;  // keyword, units ("" none; nullptr a text)
};
// The index of a block is used as a plain number throughout: 0 header, 1 metadata, 2 state vector,
// 3 Keplerian elements, 4 spacecraft, 5 covariance, 6 manoeuvre, 7 user-defined. Moving an entry
// means changing block_of(), kvn_tree(), keys_of() and interpret() with it. The table is built at
// the first call and shared from then on.
const std::vector<BlockKeys>& blocks() {
  static const std::vector<BlockKeys> b = {
      {"header", {{"CLASSIFICATION", nullptr}, {"CREATION_DATE", nullptr}, {"ORIGINATOR", nullptr}, {"MESSAGE_ID", nullptr}}},
      {"metadata",
       {{"OBJECT_NAME", nullptr}, {"OBJECT_ID", nullptr}, {"CENTER_NAME", nullptr}, {"REF_FRAME", nullptr},
        {"REF_FRAME_EPOCH", nullptr}, {"TIME_SYSTEM", nullptr}}},
      {"stateVector",
       {{"EPOCH", nullptr}, {"X", "km"}, {"Y", "km"}, {"Z", "km"}, {"X_DOT", "km/s"}, {"Y_DOT", "km/s"}, {"Z_DOT", "km/s"}}},
      {"keplerianElements",
       {{"SEMI_MAJOR_AXIS", "km"}, {"ECCENTRICITY", ""}, {"INCLINATION", "deg"}, {"RA_OF_ASC_NODE", "deg"},
        {"ARG_OF_PERICENTER", "deg"}, {"TRUE_ANOMALY", "deg"}, {"MEAN_ANOMALY", "deg"}, {"GM", "km**3/s**2"}}},
      {"spacecraftParameters",
       {{"MASS", "kg"}, {"SOLAR_RAD_AREA", "m**2"}, {"SOLAR_RAD_COEFF", ""}, {"DRAG_AREA", "m**2"}, {"DRAG_COEFF", ""}}},
      {"covarianceMatrix", {{"COV_REF_FRAME", nullptr}}},
      {"maneuverParameters",
       {{"MAN_EPOCH_IGNITION", nullptr}, {"MAN_DURATION", "s"}, {"MAN_DELTA_MASS", "kg"}, {"MAN_REF_FRAME", nullptr},
        {"MAN_DV_1", "km/s"}, {"MAN_DV_2", "km/s"}, {"MAN_DV_3", "km/s"}}},
      {"userDefinedParameters", {}},
  };
  return b;
}

// The block of a keyword (an index of blocks()), -1 none.
int block_of(const std::string& key) {
  const auto& b = blocks();
  for (std::size_t k = 0; k < b.size(); ++k)
    for (const auto& kv : b[k].keys)
      if (key == kv.first) return static_cast<int>(k);
  // The covariance terms are not in the table, which lists just the frame for block 5, so they are
  // looked up apart.
  for (const std::string& t : covariance_terms())
    if (key == t) return 5;
  // The prefix is 13 characters long and a name must follow it: USER_DEFINED_COLOR belongs to
  // block 7, the bare prefix to none.
  if (key.rfind("USER_DEFINED_", 0) == 0 && key.size() > 13) return 7;
  return -1;
}

// The end line starts equal to the first; kvn_tree() moves it on as the block grows.
Node make(const std::string& tag, int line, bool leaf) {
  Node n;
  n.tag = tag;
  n.leaf = leaf;
  n.line = n.end_line = line;
  return n;
}

// Builds the nodes that the XML form would have, so that interpret() can serve both. The frame of
// header, metadata and data is made beforehand; the later blocks are added when their first
// keyword comes. Blocks must come in the order of blocks(), though any may be passed over here, as
// interpret() finds what is missing.
Node kvn_tree(std::string_view text) {
  const std::vector<KvnLine> lines = kvn_lines(text);
  Node root = make("opm", 1, false);
  root.children.push_back(make("header", 1, false));
  root.children.push_back(make("body", 1, false));
  root.children[1].children.push_back(make("segment", 1, false));
  // Taken once its siblings are in place. Adding to root.children or to the body's children after
  // this could move the nodes and leave the reference dangling; the same holds for data and the
  // segment's children.
  Node& segment = root.children[1].children[0];
  segment.children.push_back(make("metadata", 1, false));
  segment.children.push_back(make("data", 1, false));
  Node& data = segment.children[1];
  // An index of blocks(); it can stay or rise, but not fall.
  int stage = 0;  // the block being read
  std::vector<Node> pending;  // comments, for the next keyword's block
  int last = 1;
  // For blocks from 2 on this is the last child of data, so a new block's node must be added
  // before the call.
  const auto target = [&](int b) -> Node& {
    if (b == 0) return root.children[0];
    if (b == 1) return segment.children[0];
    return data.children.back();
  };
  for (const KvnLine& l : lines) {
    last = l.line;
    if (!l.fault.empty()) R.fail(l.line, l.key, l.fault);
    if (l.key == "COMMENT") {
      // A comment stands before what it speaks of, so it waits until the next keyword shows its
      // block. One before a second MAN_EPOCH_IGNITION thus goes to the second manoeuvre.
      pending.push_back(make("COMMENT", l.line, true));
      pending.back().value = l.value;
      continue;
    }
    if (l.key == "META_START" || l.key == "META_STOP") continue;  // the markers some writers give the metadata
    if (l.key.empty()) R.fail(l.line, "", quoted(l.value) + " is not KEYWORD = value");
    if (l.key == "CCSDS_OPM_VERS") {
      if (!root.version.empty() || stage > 0) R.fail(l.line, l.key, "given twice or after the header");
      if (l.value.empty()) R.fail(l.line, l.key, "no version");
      root.version = l.value;
      root.line = l.line;
      continue;
    }
    // From here on the version is known to be set, so each keyword filed in a block has come after
    // it.
    if (root.version.empty()) R.fail(l.line, l.key, "before CCSDS_OPM_VERS (the first keyword)");
    const int b = block_of(l.key);
    if (b < 0) R.fail(l.line, l.key, "not a keyword of an OPM");
    // Manoeuvres are the one block that may repeat, and this keyword parts them: given again while
    // stage is 6, it opens another node although the block's index has not changed.
    const bool new_maneuver = b == 6 && l.key == "MAN_EPOCH_IGNITION";
    if (b < stage)
      R.fail(l.line, l.key, std::string("a keyword of the ") + blocks()[b].tag + " block after the " + blocks()[stage].tag + " block");
    if (b == 6 && stage != 6 && !new_maneuver) R.fail(l.line, l.key, "a manoeuvre begins with MAN_EPOCH_IGNITION");
    // Header and metadata have their nodes from the start, so just the blocks of the data are
    // added here. The node's line is that of its first keyword.
    if (b >= 2 && (b > stage || new_maneuver)) data.children.push_back(make(blocks()[b].tag, l.line, false));
    stage = b;
    Node& t = target(b);
    // Before the keyword itself, so the comments keep their place in the block.
    for (Node& c : pending) t.children.push_back(std::move(c));
    pending.clear();
    Node leaf = make(l.key, l.line, true);
    leaf.value = l.value;
    leaf.units = l.units;
    t.children.push_back(std::move(leaf));
    t.end_line = l.line;
  }
  if (root.version.empty()) R.fail(last, "CCSDS_OPM_VERS", "missing (no OPM in the text)");
  // Comments after the last keyword have no block to wait for and stay with the one being read.
  Node& t = target(stage);
  for (Node& c : pending) t.children.push_back(std::move(c));
  // The KVN text does not mark where these nodes end, so a fault found at the end of one points to
  // the last line read.
  for (Node* n : {&root.children[0], &segment.children[0], &data, &segment, &root.children[1], &root}) n->end_line = last;
  // Takes in the comments just added to the last block, which may lie below its last keyword.
  for (Node& c : data.children) c.end_line = std::max(c.end_line, c.children.empty() ? c.line : c.children.back().line);
  return root;
}

// Fails at the first child whose tag is not listed; a COMMENT is allowed in each block.
void only(const Node& b, const std::vector<std::string>& tags) {
  for (const Node& c : b.children) {
    bool known = c.tag == "COMMENT";
    for (const std::string& t : tags) known = known || c.tag == t;
    if (!known) R.fail(c.line, c.tag, "not a keyword of " + b.tag);
  }
}

std::vector<std::string> keys_of(int b) {
  std::vector<std::string> k;
  for (const auto& kv : blocks()[b].keys) k.push_back(kv.first);
  // The table holds just the frame of the covariance, so its terms are added here, as block_of()
  // also does.
  if (b == 5)
    for (const std::string& t : covariance_terms()) k.push_back(t);
  return k;
}

std::vector<std::string> comments_of(const Node& b) {
  std::vector<std::string> c;
  for (const Node& n : b.children)
    if (n.tag == "COMMENT") c.push_back(n.value);
  return c;
}

// A required value must be present and not empty. An optional one gives an empty string both when
// absent and when empty, so the caller cannot tell the two apart.
std::string text_of(const Node& b, const char* tag, bool required) {
  const Node* n = required ? &R.need(b, tag) : b.find(tag);
  if (n && !n->leaf) R.fail(n->line, tag, "a block where a value is wanted");
  if (n && required && n->value.empty()) R.fail(n->line, tag, "empty");
  return n ? n->value : std::string();
}

long double num(const Node& b, const char* tag, const char* units) { return R.number(R.need(b, tag), units); }

// Absence alone gives nullopt; a value that is present goes through the same reading as a required
// one.
std::optional<long double> maybe(const Node& b, const char* tag, const char* units) {
  const Node* n = b.find(tag);
  if (n == nullptr) return std::nullopt;
  return R.number(*n, units);
}

// Turns the tree of either form into an Opm, stopping at the first fault. It repeats some checks
// that kvn_tree() has made, since a tree from XML has not passed them. In each block the tags are
// checked before the values are taken, so an unknown keyword is reported ahead of a missing one.
Opm interpret(const Node& root) {
  const std::string& v = root.version;
  if (v.empty()) R.fail(root.line, "CCSDS_OPM_VERS", "missing");
  // One digit from 1 to 3, a point and at least one more character: "2.0" passes, "2" and "4.0" do
  // not. What follows the point is not looked at.
  if (v.size() < 3 || v[1] != '.' || v[0] < '1' || v[0] > '3')
    R.fail(root.line, "CCSDS_OPM_VERS", quoted(v) + " is not a version 1.x, 2.x or 3.x");
  only(root, {"header", "body"});
  const Node& h = R.need(root, "header");
  const Node& body = R.need(root, "body");
  only(body, {"segment"});
  // only() lets comments through, so a COMMENT beside the segment also makes the count 2 and is
  // refused.
  if (body.children.size() != 1) R.fail(body.line, "segment", "an OPM holds one segment");
  const Node& seg = body.children[0];
  only(seg, {"metadata", "data"});
  const Node& m = R.need(seg, "metadata");
  const Node& d = R.need(seg, "data");
  for (const Node* b : {&h, &m}) R.unique(*b);
  only(h, keys_of(0));
  only(m, keys_of(1));
  Opm o;
  o.version = v;
  o.comments = comments_of(h);
  o.classification = text_of(h, "CLASSIFICATION", false);
  o.creation_date = R.epoch(R.need(h, "CREATION_DATE"));
  o.originator = text_of(h, "ORIGINATOR", true);
  o.message_id = text_of(h, "MESSAGE_ID", false);
  o.metadata_comments = comments_of(m);
  o.object_name = text_of(m, "OBJECT_NAME", true);
  o.object_id = text_of(m, "OBJECT_ID", true);
  o.center_name = text_of(m, "CENTER_NAME", true);
  o.ref_frame = text_of(m, "REF_FRAME", true);
  if (const Node* n = m.find("REF_FRAME_EPOCH")) o.ref_frame_epoch = R.epoch(*n);
  o.time_system = text_of(m, "TIME_SYSTEM", true);

  std::vector<std::string> data_tags;
  for (int b = 2; b < 8; ++b) data_tags.push_back(blocks()[b].tag);
  only(d, data_tags);
  // Comments placed directly in the data come first, then those of the state vector are added
  // below. The writers put them all into the state vector.
  o.comments_state = comments_of(d);
  // Indexed as blocks(); it finds repeated blocks and, after the loop, a missing state vector.
  bool seen[8] = {};
  // The blocks are taken in whatever order they stand; the order itself is checked for KVN alone,
  // in kvn_tree().
  for (const Node& c : d.children) {
    if (c.tag == "COMMENT") continue;
    // The search needs no end test: only() has let through just the tags of blocks 2 to 7 and
    // COMMENT, which is skipped above.
    int b = 2;
    while (c.tag != blocks()[b].tag) ++b;
    if (c.leaf) R.fail(c.line, c.tag, "an empty block");
    if (seen[b] && b != 6) R.fail(c.line, c.tag, "given twice");
    seen[b] = true;
    R.unique(c);
    // These names are open-ended, so they are checked by their prefix and not against a list; 13
    // is the length of the bare prefix.
    if (b == 7) {
      for (const Node& n : c.children)
        if (n.tag != "COMMENT" && (n.tag.rfind("USER_DEFINED_", 0) != 0 || n.tag.size() == 13))
          R.fail(n.line, n.tag, "not a USER_DEFINED_ keyword");
    } else {
      only(c, keys_of(b));
    }
    if (b == 2) {
      for (const std::string& s : comments_of(c)) o.comments_state.push_back(s);
      o.epoch = R.epoch(R.need(c, "EPOCH"));
      for (int k = 0; k < 3; ++k) o.position_km[k] = num(c, AXES[k], AXIS_UNITS[k]);
      for (int k = 0; k < 3; ++k) o.velocity_kms[k] = num(c, AXES[k + 3], AXIS_UNITS[k + 3]);
    } else if (b == 3) {
      OpmKeplerian k;
      k.semi_major_axis_km = num(c, "SEMI_MAJOR_AXIS", "km");
      k.eccentricity = num(c, "ECCENTRICITY", "");
      k.inclination_deg = num(c, "INCLINATION", "deg");
      k.ra_of_asc_node_deg = num(c, "RA_OF_ASC_NODE", "deg");
      k.arg_of_pericenter_deg = num(c, "ARG_OF_PERICENTER", "deg");
      k.true_anomaly_deg = maybe(c, "TRUE_ANOMALY", "deg");
      k.mean_anomaly_deg = maybe(c, "MEAN_ANOMALY", "deg");
      // Equal means both are given or neither. With both, the message names MEAN_ANOMALY; with
      // neither, TRUE_ANOMALY.
      if (k.true_anomaly_deg.has_value() == k.mean_anomaly_deg.has_value())
        R.fail(c.end_line, k.true_anomaly_deg ? "MEAN_ANOMALY" : "TRUE_ANOMALY",
               "give one of TRUE_ANOMALY and MEAN_ANOMALY");
      k.gm_km3s2 = num(c, "GM", "km**3/s**2");
      // Written as a negation so that a NaN, for which each comparison is false, is refused as
      // well. The find() cannot come back empty, since num() above needed the same keyword.
      if (!(k.gm_km3s2 > 0.0L)) R.fail(c.find("GM")->line, "GM", "not above 0");
      o.keplerian = k;
    } else if (b == 4) {
      OpmSpacecraft s;
      s.mass_kg = maybe(c, "MASS", "kg");
      s.solar_rad_area_m2 = maybe(c, "SOLAR_RAD_AREA", "m**2");
      s.solar_rad_coeff = maybe(c, "SOLAR_RAD_COEFF", "");
      s.drag_area_m2 = maybe(c, "DRAG_AREA", "m**2");
      s.drag_coeff = maybe(c, "DRAG_COEFF", "");
      // Set even when the block held none of the five values; fields() then leaves the block out.
      o.spacecraft = s;
    } else if (b == 5) {
      OdmCovariance cv;
      cv.comments = comments_of(c);
      cv.ref_frame = text_of(c, "COV_REF_FRAME", false);
      cv.matrix = R.covariance(c);
      o.covariance = cv;
    } else if (b == 6) {
      OpmManeuver mv;
      mv.comments = comments_of(c);
      mv.epoch_ignition = R.epoch(R.need(c, "MAN_EPOCH_IGNITION"));
      mv.duration_s = num(c, "MAN_DURATION", "s");
      // A duration of 0 is allowed.
      if (mv.duration_s < 0.0L) R.fail(c.find("MAN_DURATION")->line, "MAN_DURATION", "below 0");
      mv.delta_mass_kg = num(c, "MAN_DELTA_MASS", "kg");
      // The change of mass is signed: a burn that spends 5 kg is given as -5, and 0 is allowed.
      if (mv.delta_mass_kg > 0.0L) R.fail(c.find("MAN_DELTA_MASS")->line, "MAN_DELTA_MASS", "above 0 (a manoeuvre spends mass)");
      mv.ref_frame = text_of(c, "MAN_REF_FRAME", true);
      // A braced list is evaluated from left to right, so the first bad component is the one
      // reported.
      mv.dv_kms = {num(c, "MAN_DV_1", "km/s"), num(c, "MAN_DV_2", "km/s"), num(c, "MAN_DV_3", "km/s")};
      o.maneuvers.push_back(std::move(mv));
    } else {
      for (const Node& n : c.children)
        if (n.tag != "COMMENT") o.user_defined.push_back(OdmField{n.tag, n.value, n.units});
    }
  }
  // Checked after the loop because the state vector may stand anywhere among the blocks.
  if (!seen[2]) R.fail(d.end_line, "EPOCH", "missing (the state vector is required)");
  return o;
}

// ---- writing ------------------------------------------------------------------------

// The fields of a message in the standard's order, each block's in turn: a
// keyword, its value's text and its units.
struct Out {
  std::string tag;                      // a block's tag, or a keyword
  std::string value, units;
  std::vector<Out> children;
  // Tells the two uses apart: a block has children and no value of its own, a keyword has a value
  // and perhaps units.
  bool block = false;
};

// Lists the message once for both writers, so their order and choice of fields cannot drift apart.
// The result is three blocks, header, metadata and data, in that order; opm_xml() picks them by
// index. The writer's name, who, goes into the errors.
std::vector<Out> fields(const Opm& o, const char* who) {
  const auto text = [](std::vector<Out>& to, const char* key, const std::string& value) {
    // An empty text is left out, so an optional field that was absent when read is absent again
    // when written.
    if (!value.empty()) to.push_back({key, value, "", {}, false});
  };
  const auto real = [who](std::vector<Out>& to, const char* key, long double v, const char* units) {
    to.push_back({key, real_text(who, key, v), units, {}, false});
  };
  const auto comments = [](std::vector<Out>& to, const std::vector<std::string>& c) {
    for (const std::string& s : c) to.push_back({"COMMENT", s, "", {}, false});
  };
  std::vector<Out> top;
  Out h{"header", "", "", {}, true};
  comments(h.children, o.comments);
  text(h.children, "CLASSIFICATION", o.classification);
  text(h.children, "CREATION_DATE", o.creation_date);
  text(h.children, "ORIGINATOR", o.originator);
  text(h.children, "MESSAGE_ID", o.message_id);
  Out m{"metadata", "", "", {}, true};
  comments(m.children, o.metadata_comments);
  text(m.children, "OBJECT_NAME", o.object_name);
  text(m.children, "OBJECT_ID", o.object_id);
  text(m.children, "CENTER_NAME", o.center_name);
  text(m.children, "REF_FRAME", o.ref_frame);
  text(m.children, "REF_FRAME_EPOCH", o.ref_frame_epoch);
  text(m.children, "TIME_SYSTEM", o.time_system);
  Out d{"data", "", "", {}, true};
  Out sv{"stateVector", "", "", {}, true};
  comments(sv.children, o.comments_state);
  text(sv.children, "EPOCH", o.epoch);
  for (int k = 0; k < 3; ++k) real(sv.children, AXES[k], o.position_km[k], AXIS_UNITS[k]);
  for (int k = 0; k < 3; ++k) real(sv.children, AXES[k + 3], o.velocity_kms[k], AXIS_UNITS[k + 3]);
  d.children.push_back(sv);
  if (o.keplerian) {
    const OpmKeplerian& k = *o.keplerian;
    Out b{"keplerianElements", "", "", {}, true};
    real(b.children, "SEMI_MAJOR_AXIS", k.semi_major_axis_km, "km");
    real(b.children, "ECCENTRICITY", k.eccentricity, "");
    real(b.children, "INCLINATION", k.inclination_deg, "deg");
    real(b.children, "RA_OF_ASC_NODE", k.ra_of_asc_node_deg, "deg");
    real(b.children, "ARG_OF_PERICENTER", k.arg_of_pericenter_deg, "deg");
    if (k.true_anomaly_deg) real(b.children, "TRUE_ANOMALY", *k.true_anomaly_deg, "deg");
    if (k.mean_anomaly_deg) real(b.children, "MEAN_ANOMALY", *k.mean_anomaly_deg, "deg");
    real(b.children, "GM", k.gm_km3s2, "km**3/s**2");
    d.children.push_back(b);
  }
  if (o.spacecraft) {
    const OpmSpacecraft& s = *o.spacecraft;
    Out b{"spacecraftParameters", "", "", {}, true};
    if (s.mass_kg) real(b.children, "MASS", *s.mass_kg, "kg");
    if (s.solar_rad_area_m2) real(b.children, "SOLAR_RAD_AREA", *s.solar_rad_area_m2, "m**2");
    if (s.solar_rad_coeff) real(b.children, "SOLAR_RAD_COEFF", *s.solar_rad_coeff, "");
    if (s.drag_area_m2) real(b.children, "DRAG_AREA", *s.drag_area_m2, "m**2");
    if (s.drag_coeff) real(b.children, "DRAG_COEFF", *s.drag_coeff, "");
    // An empty block would come back as a fault or as nothing, so one with no values is not
    // written.
    if (!b.children.empty()) d.children.push_back(b);
  }
  if (o.covariance) {
    Out b{"covarianceMatrix", "", "", {}, true};
    comments(b.children, o.covariance->comments);
    text(b.children, "COV_REF_FRAME", o.covariance->ref_frame);
    // The lower triangle, row by row, against a full 6 by 6 matrix: k counts the 21 terms while
    // the matrix is indexed by row and column. Row 2, column 1 is term 4 and matrix element 13.
    int k = 0;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j <= i; ++j, ++k)
        real(b.children, covariance_terms()[k].c_str(), o.covariance->matrix[i * 6 + j], covariance_units(i, j));
    d.children.push_back(b);
  }
  for (const OpmManeuver& mv : o.maneuvers) {
    Out b{"maneuverParameters", "", "", {}, true};
    comments(b.children, mv.comments);
    text(b.children, "MAN_EPOCH_IGNITION", mv.epoch_ignition);
    real(b.children, "MAN_DURATION", mv.duration_s, "s");
    real(b.children, "MAN_DELTA_MASS", mv.delta_mass_kg, "kg");
    text(b.children, "MAN_REF_FRAME", mv.ref_frame);
    real(b.children, "MAN_DV_1", mv.dv_kms[0], "km/s");
    real(b.children, "MAN_DV_2", mv.dv_kms[1], "km/s");
    real(b.children, "MAN_DV_3", mv.dv_kms[2], "km/s");
    d.children.push_back(b);
  }
  if (!o.user_defined.empty()) {
    Out b{"userDefinedParameters", "", "", {}, true};
    for (const OdmField& f : o.user_defined) {
      // The caller may have filled in any keyword, and it becomes a name in the output, so it is
      // held to the reader's prefix rule and must also be a keyword by its form.
      if (f.keyword.rfind("USER_DEFINED_", 0) != 0 || f.keyword.size() == 13 || !is_keyword(f.keyword))
        throw error(std::string(who) + ": " + quoted(f.keyword) + " is not a USER_DEFINED_ keyword");
      b.children.push_back({f.keyword, f.value, f.units, {}, false});
    }
    d.children.push_back(b);
  }
  top.push_back(h);
  top.push_back(m);
  top.push_back(d);
  return top;
}

// Writes the tree flat, as KVN has no marks for blocks here; a block shows just as a blank line
// before it.
void kvn_of(std::string& out, const char* who, const std::vector<Out>& fs) {
  for (const Out& f : fs) {
    if (f.block) {
      // The header follows the version line directly, and each block inside the data brings its
      // own blank line, so these two add none.
      if (f.tag != "header" && f.tag != "data") out += "\n";
      kvn_of(out, who, f.children);
      continue;
    }
    if (f.tag == "COMMENT") {
      out += "COMMENT " + kvn_text(who, f.tag, f.value) + "\n";
      continue;
    }
    // A value without units, such as ECCENTRICITY, gets no brackets.
    out += f.tag + " = " + kvn_text(who, f.tag, f.value) + (f.units.empty() ? "" : " [" + f.units + "]") + "\n";
  }
}

// Each level of blocks adds two blanks to the indentation the caller begins with.
void xml_of(std::string& out, const std::vector<Out>& fs, const std::string& indent) {
  for (const Out& f : fs) {
    if (f.block) {
      out += indent + "<" + f.tag + ">\n";
      xml_of(out, f.children, indent + "  ");
      out += indent + "</" + f.tag + ">\n";
      continue;
    }
    std::string tag = f.tag, attr;
    // In XML the name moves into an attribute: USER_DEFINED_COLOR becomes a USER_DEFINED element
    // with the parameter COLOR.
    if (tag.rfind("USER_DEFINED_", 0) == 0) {
      attr = " parameter=\"" + xml_escape(tag.substr(13)) + "\"";
      tag = "USER_DEFINED";
    }
    if (!f.units.empty()) attr += " units=\"" + xml_escape(f.units) + "\"";
    out += indent + "<" + tag + attr + ">" + xml_escape(f.value) + "</" + tag + ">\n";
  }
}

}  // namespace

// Uses the state vector alone, not the Keplerian elements or the manoeuvres. Centre and frame are
// compared without regard to case, and others are refused, not converted.
State Opm::state() const {
  if (upper(center_name) != "EARTH") throw error("Opm::state: CENTER_NAME " + quoted(center_name) + " is not EARTH");
  if (upper(ref_frame) != "EME2000")
    throw error("Opm::state: REF_FRAME " + quoted(ref_frame) + " is not EME2000 (the fixed system of J2000.0)");
  // A fault in the time is thrown again with the names of the two fields it came from.
  try {
    return State{odm_time(epoch, time_system), position_km, velocity_kms};
  } catch (const error& e) {
    throw error(std::string("Opm::state: EPOCH, TIME_SYSTEM: ") + e.what());
  }
}

Opm parse_opm(std::string_view text, OdmFormat format) {
  if (format == OdmFormat::Auto) {
    // A UTF-8 byte order mark and blanks are passed over just for this look at the first
    // character; the parser gets the text whole. Whatever does not begin with '<', an empty text
    // included, is taken as KVN, where kvn_tree() reports the missing version.
    const std::string_view t = trim(text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    format = !t.empty() && t[0] == '<' ? OdmFormat::Xml : OdmFormat::Kvn;
  }
  return interpret(format == OdmFormat::Xml ? R.xml(text, "opm") : kvn_tree(text));
}

Opm read_opm_file(const std::string& path, OdmFormat format) {
  // Outside the try, so the path is put before the faults of parsing alone.
  const std::string text = file_text("read_opm_file", path);
  try {
    return parse_opm(text, format);
  } catch (const error& e) {
    throw error(path + ": " + e.what());
  }
}

std::string opm_kvn(const Opm& opm) {
  const char* who = "opm_kvn";
  // The version comes first because kvn_tree() refuses a keyword before it.
  std::string out = "CCSDS_OPM_VERS = " + kvn_text(who, "CCSDS_OPM_VERS", opm.version) + "\n";
  kvn_of(out, who, fields(opm, who));
  return out;
}

std::string opm_xml(const Opm& opm) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opm id=\"CCSDS_OPM_VERS\" version=\"" +
                    xml_escape(opm.version) + "\">\n";
  const std::vector<Out> fs = fields(opm, "opm_xml");
  // The header stands beside the body, while metadata and data lie inside its segment, so the
  // three blocks are written in two calls with different indentation.
  xml_of(out, {fs[0]}, "  ");
  out += "  <body>\n    <segment>\n";
  xml_of(out, {fs[1], fs[2]}, "      ");
  out += "    </segment>\n  </body>\n</opm>\n";
  return out;
}

}  // namespace satastro
