// Orbit Ephemeris Messages: the KVN form turned into the tree of the XML
// form, one interpreter of the tree for both, the writers of both forms.
#include <satastro/oem.h>

#include <initializer_list>

#include <satastro/error.h>

#include "internal/odm_text.h"

namespace satastro {

namespace {

using namespace odm_internal;

// Reads an Orbit Ephemeris Message into an Oem and writes one back as text. KVN and XML meet in
// one tree of Node: kvn_tree builds it line by line from KVN, the XML reader from XML, and
// interpret walks it for either. kvn_tree checks how the lines are nested, while metadata_of and
// segment_of check what the blocks hold; the first fault ends the reading with an exception.
// oem_kvn and oem_xml go straight from the Oem to a string, sharing the field order of
// metadata_fields and the number order of state_numbers.
const Reader R{"parse_oem"};

// Indexed by a number's place on an ephemeris line, in kvn_tree, segment_of and both writers: 0 to
// 2 position, 3 to 5 velocity, 6 to 8 acceleration. AXIS_UNITS must keep the same order.
const char* const AXES[9] = {"X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT", "X_DDOT", "Y_DDOT", "Z_DDOT"};
const char* const AXIS_UNITS[9] = {"km", "km", "km", "km/s", "km/s", "km/s", "km/s**2", "km/s**2", "km/s**2"};
const char* const METADATA[] = {"OBJECT_NAME",        "OBJECT_ID",         "CENTER_NAME", "REF_FRAME",
                                "REF_FRAME_EPOCH",    "TIME_SYSTEM",       "START_TIME",  "USEABLE_START_TIME",
                                "USEABLE_STOP_TIME",  "STOP_TIME",         "INTERPOLATION", "INTERPOLATION_DEGREE"};

Node block(const std::string& tag, int line) {
  Node n;
  n.tag = tag;
  n.leaf = false;
  n.line = n.end_line = line;
  return n;
}

Node leaf(const std::string& tag, const std::string& value, const std::string& units, int line) {
  Node n;
  n.tag = tag;
  n.value = value;
  n.units = units;
  n.line = n.end_line = line;
  return n;
}

std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> w;
  std::size_t k = 0;
  while (k < s.size()) {
    while (k < s.size() && is_space(s[k])) ++k;
    const std::size_t start = k;
    while (k < s.size() && !is_space(s[k])) ++k;
    if (k > start) w.emplace_back(s.substr(start, k - start));
  }
  return w;
}

// The KVN form as the tree of the XML form.
Node kvn_tree(std::string_view text) {
  const std::vector<KvnLine> lines = kvn_lines(text);
  Node root = block("oem", 1);
  root.children.push_back(block("header", 1));
  root.children.push_back(block("body", 1));
  Node& header = root.children[0];
  Node& body = root.children[1];
  // Header leads to Meta, Meta to Data, and Data to Cov and back, or to Meta at a further
  // META_START. data is set at META_STOP, so it points to a block whenever at is Data or Cov. A
  // new segment may move the older ones and leave data stale, but it is set again before its next
  // use.
  enum { Header, Meta, Data, Cov } at = Header;
  Node* data = nullptr;
  Node* cov = nullptr;
  int last = 1;
  for (const KvnLine& l : lines) {
    last = l.line;
    if (!l.fault.empty()) R.fail(l.line, l.key, l.fault);
    if (l.key == "META_START") {
      // KVN has no keyword that closes a segment: from Data, META_START ends one and opens the
      // next. From Meta or Cov it would hide an unclosed block, hence the fault.
      if (at == Meta || at == Cov) R.fail(l.line, l.key, at == Meta ? "within the metadata (META_STOP missing)" : "within a covariance (COVARIANCE_STOP missing)");
      body.children.push_back(block("segment", l.line));
      body.children.back().children.push_back(block("metadata", l.line));
      at = Meta;
      continue;
    }
    if (at == Header) {
      if (l.key == "CCSDS_OEM_VERS") {
        // An empty version stands for none read yet, here and in the check at the end, which is
        // why an empty value is refused below.
        if (!root.version.empty()) R.fail(l.line, l.key, "given twice");
        root.version = l.value;
        root.line = l.line;
        if (l.value.empty()) R.fail(l.line, l.key, "no version");
      } else if (l.key.empty() || (l.value.empty() && l.key != "COMMENT")) {
        R.fail(l.line, l.key, l.key.empty() ? "a data line " + quoted(l.value) + " before META_START" : "not KEYWORD = value");
      } else {
        if (root.version.empty()) R.fail(l.line, l.key, "before CCSDS_OEM_VERS (the first keyword)");
        header.children.push_back(leaf(l.key, l.value, l.units, l.line));
      }
      header.end_line = l.line;
      continue;
    }
    Node& segment = body.children.back();
    if (at == Meta) {
      Node& meta = segment.children[0];
      meta.end_line = l.line;
      if (l.key == "META_STOP") {
        // The data block opens even if no state follows, so that segment_of reports a missing
        // state and not a missing block. Adding it may move the metadata node, so meta must not be
        // used after this.
        segment.children.push_back(block("data", l.line));
        data = &segment.children.back();
        at = Data;
      } else if (l.key.empty()) {
        R.fail(l.line, "", "a data line " + quoted(l.value) + " within the metadata");
      } else {
        meta.children.push_back(leaf(l.key, l.value, l.units, l.line));
      }
      continue;
    }
    if (at == Data) {
      data->end_line = l.line;
      if (l.key == "COVARIANCE_START") {
        at = Cov;
        cov = nullptr;
      } else if (l.key == "COMMENT") {
        data->children.push_back(leaf(l.key, l.value, "", l.line));
      } else if (l.key.empty()) {
        const std::vector<std::string> w = words(l.value);
        // Seven words are the epoch, position and velocity; ten add the acceleration. Nothing
        // between is taken: nine words, with two accelerations, are refused with the count 8.
        if (w.size() != 7 && w.size() != 10)
          R.fail(l.line, "", "an ephemeris line holds an epoch and 6 or 9 numbers, not " + std::to_string(w.size() - 1));
        Node sv = block("stateVector", l.line);
        sv.children.push_back(leaf("EPOCH", w[0], "", l.line));
        for (std::size_t k = 1; k < w.size(); ++k) sv.children.push_back(leaf(AXES[k - 1], w[k], "", l.line));
        data->children.push_back(std::move(sv));
      } else {
        R.fail(l.line, l.key, "not a keyword of an ephemeris (a data line, COMMENT, COVARIANCE_START or META_START)");
      }
      continue;
    }
    // Within COVARIANCE_START ... COVARIANCE_STOP.
    data->end_line = l.line;
    if (l.key == "COVARIANCE_STOP") {
      at = Data;
      cov = nullptr;
      continue;
    }
    if (l.key == "EPOCH" || (l.key == "COMMENT" && (cov == nullptr || cov->find("EPOCH") != nullptr))) {
      // A new block begins at its EPOCH, or at the comments before it.
      if (cov == nullptr || cov->find("EPOCH") != nullptr) {
        // An EPOCH after the comment that opened a block joins that block; an EPOCH when the block
        // already has one opens the next. cov is taken again after the push_back, as growth may
        // move the earlier blocks.
        data->children.push_back(block("covarianceMatrix", l.line));
        cov = &data->children.back();
      }
      cov->children.push_back(leaf(l.key, l.value, l.units, l.line));
      cov->end_line = l.line;
      continue;
    }
    if (cov == nullptr || cov->find("EPOCH") == nullptr) R.fail(l.line, l.key, "a covariance block begins with EPOCH");
    cov->end_line = l.line;
    if (l.key == "COV_REF_FRAME") {
      cov->children.push_back(leaf(l.key, l.value, l.units, l.line));
      continue;
    }
    if (!l.key.empty()) R.fail(l.line, l.key, "not a keyword of a covariance block");
    // The row is told from the terms stored so far, so there is no counter to reset at a new
    // block. Terms begin with C and a letter other than O, which leaves out COMMENT and
    // COV_REF_FRAME.
    std::size_t terms = 0;
    for (const Node& c : cov->children) terms += c.tag.size() > 1 && c.tag[0] == 'C' && c.tag[1] != 'O';
    // Finds the first row not yet filled, rows 0 to r holding (r + 1)(r + 2) / 2 terms together.
    // With 3 terms stored, row 0 (1) and row 1 (3) are full and row 2 (6) is not, so this line
    // must hold 3 numbers. With 21 terms, row ends at 6.
    int row = 0;
    while (row < 6 && (row + 1) * (row + 2) / 2 <= static_cast<int>(terms)) ++row;
    if (row == 6) R.fail(l.line, "", "a seventh row of the covariance");
    const std::vector<std::string> w = words(l.value);
    if (static_cast<int>(w.size()) != row + 1)
      R.fail(l.line, "", "row " + std::to_string(row + 1) + " of the covariance holds " + std::to_string(row + 1) + " numbers, not " + std::to_string(w.size()));
    // Each earlier line had its exact count, so terms is 0, 1, 3, 6, 10 or 15 here. The last row
    // takes the names 15 to 20, the end of the 21.
    for (std::size_t k = 0; k < w.size(); ++k) cov->children.push_back(leaf(covariance_terms()[terms + k], w[k], "", l.line));
  }
  // The text may end in Header or Data. Ending in Header leaves a body without a segment, which
  // interpret refuses for both forms.
  if (at == Meta) R.fail(last, "META_STOP", "missing at the end of the text");
  if (at == Cov) R.fail(last, "COVARIANCE_STOP", "missing at the end of the text");
  if (root.version.empty()) R.fail(last, "CCSDS_OEM_VERS", "missing (no OEM in the text)");
  body.end_line = last;
  root.end_line = last;
  return root;
}

void only(const Node& b, std::initializer_list<const char*> tags) {
  for (const Node& c : b.children) {
    bool known = false;
    for (const char* t : tags) known = known || c.tag == t;
    if (!known) R.fail(c.line, c.tag, "not a keyword of " + (b.tag.empty() ? std::string("the message") : b.tag));
  }
}

// Absent and empty both give "", which is how the Oem marks an optional text as not given. A block
// under the tag is a fault, not an empty value.
std::string text_of(const Node& b, const char* tag) {
  const Node* n = b.find(tag);
  if (n && !n->leaf) R.fail(n->line, tag, "a block where a value is wanted");
  return n ? n->value : std::string();
}

std::vector<std::string> comments_of(const Node& b) {
  std::vector<std::string> c;
  for (const Node& n : b.children)
    if (n.tag == "COMMENT") c.push_back(n.value);
  return c;
}

// The size is tested before v[1] and v[0] are read. "2.0" passes; "2" is too short, "10.0" has no
// dot in second place and "4.0" is out of range.
void check_version(const Node& root) {
  const std::string& v = root.version;
  if (v.empty()) R.fail(root.line, "CCSDS_OEM_VERS", "missing");
  if (v.size() < 3 || v[1] != '.' || v[0] < '1' || v[0] > '3') R.fail(root.line, "CCSDS_OEM_VERS", quoted(v) + " is not a version 1.x, 2.x or 3.x");
}

// The loop over the required keywords must stay ahead of the reading, because the lines after it,
// and segment_of later, dereference what find returns without a test. The defaults of OemMetadata,
// such as EARTH, do not fill in for a missing keyword.
OemMetadata metadata_of(const Node& m) {
  R.unique(m);
  only(m, {"COMMENT", METADATA[0], METADATA[1], METADATA[2], METADATA[3], METADATA[4], METADATA[5], METADATA[6],
           METADATA[7], METADATA[8], METADATA[9], METADATA[10], METADATA[11]});
  for (const char* k : {"OBJECT_NAME", "OBJECT_ID", "CENTER_NAME", "REF_FRAME", "TIME_SYSTEM", "START_TIME", "STOP_TIME"})
    if (R.need(m, k).value.empty()) R.fail(m.find(k)->line, k, "empty");
  OemMetadata md;
  md.comments = comments_of(m);
  md.object_name = text_of(m, "OBJECT_NAME");
  md.object_id = text_of(m, "OBJECT_ID");
  md.center_name = text_of(m, "CENTER_NAME");
  md.ref_frame = text_of(m, "REF_FRAME");
  md.time_system = text_of(m, "TIME_SYSTEM");
  if (const Node* n = m.find("REF_FRAME_EPOCH")) md.ref_frame_epoch = R.epoch(*n);
  md.start_time = R.epoch(*m.find("START_TIME"));
  md.stop_time = R.epoch(*m.find("STOP_TIME"));
  if (const Node* n = m.find("USEABLE_START_TIME")) md.useable_start_time = R.epoch(*n);
  if (const Node* n = m.find("USEABLE_STOP_TIME")) md.useable_stop_time = R.epoch(*n);
  md.interpolation = text_of(m, "INTERPOLATION");
  // When not given, the degree stays 0, which OemTrajectory takes as 7 and the writers leave out.
  if (const Node* n = m.find("INTERPOLATION_DEGREE")) md.interpolation_degree = R.whole(*n);
  const Node& start = *m.find("START_TIME");
  const Node& stop = *m.find("STOP_TIME");
  // Equal times pass, so a segment may span a single moment. TIME_SYSTEM is not passed here, as
  // texts of one segment are compared with each other; OemTrajectory is where it is applied.
  if (R.moment(stop).seconds_since(R.moment(start)) < 0.0L) R.fail(stop.line, "STOP_TIME", "before START_TIME");
  return md;
}

OemSegment segment_of(const Node& s) {
  only(s, {"metadata", "data"});
  const Node& m = R.need(s, "metadata");
  const Node& d = R.need(s, "data");
  if (m.leaf || d.leaf) R.fail(s.line, "", "a segment holds a <metadata> and a <data> block");
  OemSegment seg;
  seg.metadata = metadata_of(m);
  const Time start = R.moment(*m.find("START_TIME")), stop = R.moment(*m.find("STOP_TIME"));
  only(d, {"COMMENT", "stateVector", "covarianceMatrix"});
  seg.comments = comments_of(d);
  const Node* previous = nullptr;
  // Holds start merely to have a value: it is not compared until previous is set, so a first state
  // at START_TIME itself passes.
  Time previous_t = start;
  for (const Node& c : d.children) {
    if (c.tag == "stateVector") {
      R.unique(c);
      only(c, {"EPOCH", "X", "Y", "Z", "X_DOT", "Y_DOT", "Z_DOT", "X_DDOT", "Y_DDOT", "Z_DDOT"});
      OemState st;
      const Node& e = R.need(c, "EPOCH");
      st.epoch = R.epoch(e);
      const Time t = R.moment(e);
      if (t.seconds_since(start) < 0.0L || t.seconds_since(stop) > 0.0L)
        R.fail(e.line, "EPOCH", quoted(st.epoch) + " is outside START_TIME to STOP_TIME");
      // Equal epochs fail as well as falling ones, for the interpolation in OemTrajectory divides
      // by differences of these times.
      if (previous != nullptr && !(t.seconds_since(previous_t) > 0.0L))
        R.fail(e.line, "EPOCH", quoted(st.epoch) + " is not after the epoch of line " + std::to_string(previous->line));
      previous = &e;
      previous_t = t;
      for (int k = 0; k < 3; ++k) st.position_km[k] = R.number(R.need(c, AXES[k]), AXIS_UNITS[k]);
      for (int k = 0; k < 3; ++k) st.velocity_kms[k] = R.number(R.need(c, AXES[k + 3]), AXIS_UNITS[k + 3]);
      // One component calls for all three: with X_DDOT alone, Y_DDOT is reported missing. With
      // none, the optional stays empty, which is distinct from an acceleration of zero.
      if (c.find("X_DDOT") || c.find("Y_DDOT") || c.find("Z_DDOT")) {
        Vec3 a{};
        for (int k = 0; k < 3; ++k) a[k] = R.number(R.need(c, AXES[k + 6]), AXIS_UNITS[k + 6]);
        st.acceleration_kms2 = a;
      }
      seg.states.push_back(std::move(st));
    } else if (c.tag == "covarianceMatrix") {
      if (c.leaf) R.fail(c.line, c.tag, "an empty covariance block");
      R.unique(c);
      // The function only takes an initializer_list, which cannot be filled from
      // covariance_terms(), so its test is repeated here. tags holds bare pointers, hence those
      // strings must outlive the loop that gathers them.
      std::vector<const char*> tags{"COMMENT", "EPOCH", "COV_REF_FRAME"};
      for (const std::string& t : covariance_terms()) tags.push_back(t.c_str());
      for (const Node& n : c.children) {
        bool known = false;
        for (const char* t : tags) known = known || n.tag == t;
        if (!known) R.fail(n.line, n.tag, "not a keyword of a covariance block");
      }
      OdmCovariance cv;
      cv.comments = comments_of(c);
      cv.epoch = R.epoch(R.need(c, "EPOCH"));
      cv.ref_frame = text_of(c, "COV_REF_FRAME");
      cv.matrix = R.covariance(c);
      seg.covariances.push_back(std::move(cv));
    }
  }
  if (seg.states.empty()) R.fail(d.end_line, "", "a segment without a state");
  return seg;
}

// Header faults are reported before those of the segments. Faults in the nesting of KVN lines come
// earlier still, while kvn_tree builds the tree.
Oem interpret(const Node& root) {
  check_version(root);
  only(root, {"header", "body"});
  const Node& h = R.need(root, "header");
  const Node& b = R.need(root, "body");
  R.unique(h);
  only(h, {"COMMENT", "CLASSIFICATION", "CREATION_DATE", "ORIGINATOR", "MESSAGE_ID"});
  Oem oem;
  oem.version = root.version;
  oem.comments = comments_of(h);
  oem.classification = text_of(h, "CLASSIFICATION");
  oem.creation_date = R.epoch(R.need(h, "CREATION_DATE"));
  oem.originator = R.need(h, "ORIGINATOR").value;
  if (oem.originator.empty()) R.fail(h.find("ORIGINATOR")->line, "ORIGINATOR", "empty");
  oem.message_id = text_of(h, "MESSAGE_ID");
  only(b, {"segment"});
  for (const Node& s : b.children) oem.segments.push_back(segment_of(s));
  if (oem.segments.empty()) R.fail(b.end_line, "META_START", "missing (a message without a segment)");
  return oem;
}

// ---- writing ------------------------------------------------------------------------

constexpr const char* W = "oem_kvn";

void check_message(const Oem& oem, const char* who) {
  if (oem.segments.empty()) throw error(std::string(who) + ": a message without a segment");
  for (const OemSegment& s : oem.segments)
    if (s.states.empty()) throw error(std::string(who) + ": a segment without a state");
}

// An empty value means not given, and the whole line is left out.
void put(std::string& out, const char* who, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  out += key + " = " + kvn_text(who, key, value) + "\n";
}

void put_comments(std::string& out, const char* who, const std::vector<std::string>& comments) {
  for (const std::string& c : comments) out += "COMMENT " + kvn_text(who, "COMMENT", c) + "\n";
}

// Both writers take the metadata from here, so a new field needs an entry here as well as in
// METADATA and metadata_of. A degree of 0 becomes empty text, which put and el drop.
std::vector<std::pair<const char*, std::string>> metadata_fields(const OemMetadata& m) {
  return {{"OBJECT_NAME", m.object_name},
          {"OBJECT_ID", m.object_id},
          {"CENTER_NAME", m.center_name},
          {"REF_FRAME", m.ref_frame},
          {"REF_FRAME_EPOCH", m.ref_frame_epoch},
          {"TIME_SYSTEM", m.time_system},
          {"START_TIME", m.start_time},
          {"USEABLE_START_TIME", m.useable_start_time},
          {"USEABLE_STOP_TIME", m.useable_stop_time},
          {"STOP_TIME", m.stop_time},
          {"INTERPOLATION", m.interpolation},
          {"INTERPOLATION_DEGREE", m.interpolation_degree > 0 ? std::to_string(m.interpolation_degree) : ""}};
}

std::vector<long double> state_numbers(const OemState& s) {
  std::vector<long double> v{s.position_km[0],  s.position_km[1],  s.position_km[2],
                             s.velocity_kms[0], s.velocity_kms[1], s.velocity_kms[2]};
  if (s.acceleration_kms2)
    for (const long double a : *s.acceleration_kms2) v.push_back(a);
  return v;
}

}  // namespace

Oem parse_oem(std::string_view text, OdmFormat format) {
  if (format == OdmFormat::Auto) {
    // A byte order mark is skipped for this test alone; the reader chosen gets the text whole. A
    // text of nothing but blanks counts as KVN.
    const std::string_view t = trim(text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0));
    format = !t.empty() && t[0] == '<' ? OdmFormat::Xml : OdmFormat::Kvn;
  }
  return interpret(format == OdmFormat::Xml ? R.xml(text, "oem") : kvn_tree(text));
}

Oem read_oem_file(const std::string& path, OdmFormat format) {
  // Stays outside the try: file_text is given the path for its own errors, which must not have it
  // put in front again by the catch.
  const std::string text = file_text("read_oem_file", path);
  try {
    return parse_oem(text, format);
  } catch (const error& e) {
    throw error(path + ": " + e.what());
  }
}

std::string oem_kvn(const Oem& oem) {
  check_message(oem, W);
  // Has to be the first keyword, since kvn_tree refuses a header keyword that comes before the
  // version.
  std::string out = "CCSDS_OEM_VERS = " + kvn_text(W, "CCSDS_OEM_VERS", oem.version) + "\n";
  put_comments(out, W, oem.comments);
  put(out, W, "CLASSIFICATION", oem.classification);
  put(out, W, "CREATION_DATE", oem.creation_date);
  put(out, W, "ORIGINATOR", oem.originator);
  put(out, W, "MESSAGE_ID", oem.message_id);
  for (const OemSegment& s : oem.segments) {
    out += "\nMETA_START\n";
    put_comments(out, W, s.metadata.comments);
    for (const auto& [k, v] : metadata_fields(s.metadata)) put(out, W, k, v);
    out += "META_STOP\n\n";
    put_comments(out, W, s.comments);
    for (const OemState& st : s.states) {
      std::string line = kvn_text(W, "EPOCH", st.epoch);
      int k = 0;
      for (const long double v : state_numbers(st)) {
        line += ' ';
        line += real_text(W, AXES[k++], v);
      }
      out += line + "\n";
    }
    if (s.covariances.empty()) continue;
    // One START and STOP pair holds all the blocks of the segment; kvn_tree begins a new block at
    // a further EPOCH.
    out += "\nCOVARIANCE_START\n";
    for (const OdmCovariance& c : s.covariances) {
      put_comments(out, W, c.comments);
      put(out, W, "EPOCH", c.epoch);
      put(out, W, "COV_REF_FRAME", c.ref_frame);
      // k counts the lower triangle row by row, in step with covariance_terms(): row 2, column 1
      // is term 4 (1 + 2 + 1), read from matrix[13]. The upper triangle is not written, so the
      // matrix has to be symmetric for the text to carry it whole.
      int k = 0;
      for (int i = 0; i < 6; ++i) {
        std::string row;
        for (int j = 0; j <= i; ++j) {
          if (j) row += ' ';
          row += real_text(W, covariance_terms()[k++], c.matrix[i * 6 + j]);
        }
        out += row + "\n";
      }
    }
    out += "COVARIANCE_STOP\n";
  }
  return out;
}

std::string oem_xml(const Oem& oem) {
  const char* who = "oem_xml";
  check_message(oem, who);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oem id=\"CCSDS_OEM_VERS\" version=\"" +
                    xml_escape(oem.version) + "\">\n  <header>\n";
  // Leaves out empty values as put does, so the optional fields need no test at the calls. The
  // value is escaped, the tag is not.
  const auto el = [&out](const std::string& indent, const std::string& tag, const std::string& value) {
    if (!value.empty()) out += indent + "<" + tag + ">" + xml_escape(value) + "</" + tag + ">\n";
  };
  for (const std::string& c : oem.comments) el("    ", "COMMENT", c);
  el("    ", "CLASSIFICATION", oem.classification);
  el("    ", "CREATION_DATE", oem.creation_date);
  el("    ", "ORIGINATOR", oem.originator);
  el("    ", "MESSAGE_ID", oem.message_id);
  out += "  </header>\n  <body>\n";
  for (const OemSegment& s : oem.segments) {
    out += "    <segment>\n      <metadata>\n";
    for (const std::string& c : s.metadata.comments) el("        ", "COMMENT", c);
    for (const auto& [k, v] : metadata_fields(s.metadata)) el("        ", k, v);
    out += "      </metadata>\n      <data>\n";
    for (const std::string& c : s.comments) el("        ", "COMMENT", c);
    for (const OemState& st : s.states) {
      out += "        <stateVector>\n";
      el("          ", "EPOCH", st.epoch);
      int k = 0;
      for (const long double v : state_numbers(st)) {
        // Numbers bypass el because they carry a units attribute, from the same table segment_of
        // reads them with. k is used several times in the statement and so is raised after it.
        out += std::string("          <") + AXES[k] + " units=\"" + AXIS_UNITS[k] + "\">" + real_text(who, AXES[k], v) +
               "</" + AXES[k] + ">\n";
        ++k;
      }
      out += "        </stateVector>\n";
    }
    for (const OdmCovariance& c : s.covariances) {
      out += "        <covarianceMatrix>\n";
      for (const std::string& t : c.comments) el("          ", "COMMENT", t);
      el("          ", "EPOCH", c.epoch);
      el("          ", "COV_REF_FRAME", c.ref_frame);
      // The same walk as in oem_kvn, with the unit chosen by row and column: row 3, column 0 is
      // term 6, a velocity with a position, in km**2/s.
      int k = 0;
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j <= i; ++j, ++k) {
          const std::string& t = covariance_terms()[k];
          out += "          <" + t + " units=\"" + covariance_units(i, j) + "\">" + real_text(who, t, c.matrix[i * 6 + j]) +
                 "</" + t + ">\n";
        }
      out += "        </covarianceMatrix>\n";
    }
    out += "      </data>\n    </segment>\n";
  }
  out += "  </body>\n</oem>\n";
  return out;
}

}  // namespace satastro
