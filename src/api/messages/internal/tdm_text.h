// What the KVN and XML forms of the tracking data message share: the
// events a reader gives (header keywords, the blocks of a segment, the
// records), their assembly into a Tdm with its checks, and the text of
// numbers and moments of the writers.
#pragma once

#include <string>
#include <vector>

#include <satastro/tdm.h>

namespace satastro::tdm_internal {

enum class Event { Header, MetaStart, Meta, MetaStop, DataStart, Record, DataStop };

struct Item {
  Event event = Event::Header;
  std::string key, value;  // Record: key the keyword, value "moment value"; (XML: epoch in value, number in extra)
  std::string extra;
  int line = 0;
};

[[noreturn]] void fail(int line, const std::string& key, const std::string& what);

// The message of a reader's events, checked.
Tdm assemble(const std::vector<Item>& items, bool xml);

// Checks of the writers, and the text of a value and of a moment.
void check_for_writing(const Tdm& tdm, const char* who);
std::string number_text(long double v);
std::string moment_text(const Time& t);

Tdm read_xml(std::string_view text);

}  // namespace satastro::tdm_internal
